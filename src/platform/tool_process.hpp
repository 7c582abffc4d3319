#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"

// The two halves of run_tool. The portable front (run_tool.cpp) refuses what
// no child could receive, finds the program and fixes the deadline; each OS
// supplies only the search and the process plumbing below.
namespace zelto::platform::detail {

using ToolClock = std::chrono::steady_clock;

// One run, as the front hands it to the plumbing.
struct ToolRun {
  const std::string& program;       // as the caller named it: the child's own name for itself
  const std::string& program_file;  // where the search found it
  const std::vector<std::string>& args;
  // Covers the whole run, the reading of both outputs included.
  std::optional<ToolClock::time_point> deadline;
};

inline std::optional<ToolClock::time_point> earliest(std::optional<ToolClock::time_point> a,
                                                     std::optional<ToolClock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The caller's `while_waiting`, called on the calling thread no more often
// than its interval, whenever the plumbing wakes from a wait.
class WaitTicks {
 public:
  explicit WaitTicks(const RunOptions& options)
      : options_(options), next_(ToolClock::now() + options.wait_interval) {}

  // When the plumbing must wake up next for it; absent without a callback.
  std::optional<ToolClock::time_point> next() const {
    if (!options_.while_waiting) return std::nullopt;
    return next_;
  }

  void run_if_due() {
    if (!options_.while_waiting || ToolClock::now() < next_) return;
    options_.while_waiting();
    next_ = ToolClock::now() + options_.wait_interval;
  }

 private:
  const RunOptions& options_;
  ToolClock::time_point next_;
};

// Per OS: the program file a name stands for, absent when there is none.
std::optional<std::string> find_program(const std::string& program);
// Per OS: the error of a program that was not found.
OsError program_not_found();
// Per OS: starts the found program with null input and both outputs piped,
// reads them whole, waits for it until the deadline and collects it.
Result<ToolOutput, OsError> run_found_tool(const ToolRun& run, WaitTicks& ticks);

}  // namespace zelto::platform::detail
