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
//
// A non-zero exit code is not an error. A program not found fails with the
// system's file-not-found code (2), a NUL with its invalid-argument code. The
// time limit covers the reading too: a child the tool left running with the
// outputs still open does not extend it. Output that cannot be kept in memory
// ends the tool and fails the run with the system's out-of-memory code, as
// an exception in a reader thread would end the launcher. POSIX: a tool ended
// by a signal reports 128 + the signal number.
//
// Tools end with the launcher, however the launcher ends, so a killed window
// leaves no download or unpacking running. Windows: each tool starts
// suspended, joins one job object of the process that kills its members when
// its handle closes (never inherited, so the system closes it as the process
// ends), and is then resumed; it gets no console window (the windowed
// launcher must not flash one at each run) and inherits only the three
// standard handles. Linux: the tool is sent SIGKILL when the thread that
// started it ends (PR_SET_PDEATHSIG), which is safe because that thread waits
// for its tool; a tool's own children are not covered there.
Result<ToolOutput, OsError> run_tool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const RunOptions& options = {});

// Starts `program_path` with no arguments, in the program's own folder, and
// does not wait for it: the program outlives the launcher. It inherits no
// handle. Windows passes on the launcher's own show state (a shortcut set to
// "Minimised" starts Zelto minimised) and lets the program take the
// foreground; POSIX reaps the child on a detached thread.
Status<OsError> start_program(const std::string& program_path);

// A program name and arguments that a child can receive: none holds a NUL,
// which ends a text on its way into a command line or an argument vector and
// would pass the tool a shortened argument.
bool can_reach_tool(const std::string& program, const std::vector<std::string>& args);

}  // namespace zelto::platform
