/*
 * Refuses a program name or argument holding a NUL, finds the program through the per-OS search,
 * fixes the deadline, and hands one ToolRun with its wait ticker to the per-OS plumbing.
 */
#include "platform/process.hpp"
#include "platform/tool_process.hpp"

namespace zelto::platform {

Result<ToolOutput, OsError> run_tool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const RunOptions& options) {
  using R = Result<ToolOutput, OsError>;
  if (!can_reach_tool(program, args)) {
    return R::fail(invalid_argument_error("a NUL character in the program name or an argument"));
  }
  const std::optional<std::string> found = detail::find_program(program);
  if (!found) return R::fail(detail::program_not_found());
  std::optional<detail::ToolClock::time_point> deadline;
  // Taken after the search, so the time spent finding the program does not count against the time
  // limit.
  if (options.time_limit) deadline = detail::ToolClock::now() + *options.time_limit;
  detail::WaitTicks ticks(options);
  return detail::run_found_tool({program, *found, args, deadline, options.output_limit}, ticks);
}

}  // namespace zelto::platform
