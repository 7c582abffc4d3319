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
  std::optional<std::size_t> output_limit;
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

// How many bytes to ask for in one read of an output that holds `have`:
// a buffer's worth, but never more than one byte past the limit, which is
// enough to learn that the tool wrote more.
inline std::size_t read_size(std::size_t have, const std::optional<std::size_t>& limit,
                             std::size_t buffer) {
  if (!limit) return buffer;
  return std::min(buffer, *limit - std::min(have, *limit) + 1);
}

enum class Intake { taken, over_limit, out_of_memory };

// Keeps what a read gave, up to the limit in all. Never throws: a tool's
// output that cannot be kept in memory ends the run instead of the process.
inline Intake take_in(std::string& bytes, const char* data, std::size_t n,
                      const std::optional<std::size_t>& limit) noexcept {
  try {
    if (limit && bytes.size() + n > *limit) {
      bytes.append(data, *limit - std::min(bytes.size(), *limit));
      return Intake::over_limit;
    }
    bytes.append(data, n);
    return Intake::taken;
  } catch (...) {
    return Intake::out_of_memory;
  }
}

// Per OS: the program file a name stands for, absent when there is none.
std::optional<std::string> find_program(const std::string& program);
// Per OS: the error of a program that was not found.
OsError program_not_found();
// Per OS: starts the found program with null input and both outputs piped,
// reads them whole, waits for it until the deadline and collects it.
Result<ToolOutput, OsError> run_found_tool(const ToolRun& run, WaitTicks& ticks);

}  // namespace zelto::platform::detail
