#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto::platform {

struct ToolOutput {
  std::uint32_t exit_code = 0;
  std::string std_out;  // raw bytes
  std::string std_err;  // raw bytes
  // The tool wrote more than `RunOptions::output_limit` to an output and was
  // ended there; the outputs hold what was kept.
  bool cut_short = false;
};

struct RunOptions {
  // A tool still running after this long is ended and the run fails with a
  // timeout error. No limit when absent.
  std::optional<std::chrono::milliseconds> time_limit;
  // Called on the calling thread about every `wait_interval` while the tool
  // runs, never more often; for watching what the tool produces on disk. It
  // must not throw.
  std::function<void()> while_waiting;
  std::chrono::milliseconds wait_interval{100};
  // Each output is read up to this many bytes; a tool that writes more is
  // ended at once (`ToolOutput::cut_short`). No limit when absent.
  std::optional<std::size_t> output_limit;
};

// Runs `program` with `args` to completion: null standard input, both outputs
// captured whole, the launcher's environment and working folder. A bare name
// is searched for (Windows: the system folder only, see system_tools.hpp;
// POSIX, the development build: own folder, then PATH, a ".exe" name found
// nowhere retried without ".exe"). Fails only when the tool cannot be started (or hits the limit);
// a program name or argument holding a NUL is never started.
Result<ToolOutput, OsError> run_tool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const RunOptions& options = {});

// Starts `program_path` with no arguments, in the program's own folder, and
// does not wait for it: the program outlives the launcher.
Status<OsError> start_program(const std::string& program_path);

// A program name and arguments that a child can receive: none holds a NUL,
// which ends a text on its way into a command line or an argument vector and
// would pass the tool a shortened argument.
bool can_reach_tool(const std::string& program, const std::vector<std::string>& args);

}  // namespace zelto::platform
