#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/text.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/quoting.hpp"
#include "platform/tool_process.hpp"
#include "platform/win32/system_tools.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {
namespace {

using detail::widen;

// Owns one kernel handle.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE* out() {
    reset();
    return &h_;
  }
  void reset() {
    if (valid()) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

bool has_folder_part(const std::string& program) {
  return program.find_first_of("\\/:") != std::string::npos;
}

// A name with a folder is used as it is; a bare name is a system tool, found
// in the system folder only.
std::optional<std::string> search_program(const std::string& program) {
  if (has_folder_part(program)) return program;
  return detail::system_tool_file(program);
}

// The read ends of the two output pipes and what came through them, shared
// by the run and its two reader threads. A reader can outlive the run: once
// the time limit has passed the run stops waiting, and the reader ends when
// the last writer, say a child the tool left running, lets go of the pipe;
// it closes its end then.
struct PipeReaders {
  Handle pipes[2];
  std::string bytes[2];
  std::optional<std::size_t> limit;
  // The readers' own handle of the tool, to end it once an output has given
  // all it may (or more than memory holds); closed with the last reader.
  Handle process;
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
  bool over_limit = false;
  bool out_of_memory = false;

  // True when every reader has ended by `deadline` (no deadline: waits).
  bool wait_until(const std::optional<detail::ToolClock::time_point>& deadline) {
    std::unique_lock lock(mutex);
    const auto all_ended = [this] { return running == 0; };
    if (!deadline) {
      ended.wait(lock, all_ended);
      return true;
    }
    return ended.wait_until(lock, *deadline, all_ended);
  }
};

// Reads one output to its end, or until it has given all it may: the tool
// is then ended and the pipe closed.
void read_to_end(PipeReaders& readers, int which) {
  char buffer[64 * 1024];
  std::string& bytes = readers.bytes[which];
  for (;;) {
    DWORD n = 0;
    const auto want =
        static_cast<DWORD>(detail::read_size(bytes.size(), readers.limit, sizeof buffer));
    // Fails with ERROR_BROKEN_PIPE once every writer has closed its end.
    if (!::ReadFile(readers.pipes[which].get(), buffer, want, &n, nullptr) || n == 0) return;
    const detail::Intake intake = detail::take_in(bytes, buffer, n, readers.limit);
    if (intake == detail::Intake::taken) continue;
    {
      std::lock_guard lock(readers.mutex);
      (intake == detail::Intake::over_limit ? readers.over_limit : readers.out_of_memory) = true;
    }
    if (readers.process.valid()) ::TerminateProcess(readers.process.get(), 1);
    return;
  }
}

void read_pipe(const std::shared_ptr<PipeReaders>& readers, int which) {
  read_to_end(*readers, which);
  readers->pipes[which].reset();
  {
    std::lock_guard lock(readers->mutex);
    --readers->running;
  }
  readers->ended.notify_all();
}

// The attribute list that limits what the child inherits to `handles`.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    initialized_ = true;
    ok_ = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (initialized_) ::DeleteProcThreadAttributeList(get());
  }
  bool ok() const { return ok_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  bool initialized_ = false;
  bool ok_ = false;
};

using Clock = detail::ToolClock;

DWORD milliseconds_until(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  if (left < 0) return 0;
  return left >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(left);
}

// The child's ends of its three standard handles: inheritable, unlike the
// launcher's read ends, which stay in `readers`.
struct ChildEnds {
  Handle input;
  Handle output;
  Handle error;
};

Status<OsError> open_child_ends(ChildEnds& child, PipeReaders& readers) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  *child.input.out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inheritable, OPEN_EXISTING, 0, nullptr);
  if (!child.input.valid()) return Status<OsError>::fail(last_os_error());
  if (!::CreatePipe(readers.pipes[0].out(), child.output.out(), &inheritable, 0) ||
      !::CreatePipe(readers.pipes[1].out(), child.error.out(), &inheritable, 0) ||
      !::SetHandleInformation(readers.pipes[0].get(), HANDLE_FLAG_INHERIT, 0) ||
      !::SetHandleInformation(readers.pipes[1].get(), HANDLE_FLAG_INHERIT, 0)) {
    return Status<OsError>::fail(last_os_error());
  }
  return Status<OsError>::ok(Unit{});
}

// The job every tool runs in. Closing its last handle ends every process in
// it, and the system closes the handle when the launcher's process ends,
// closed or killed: no tool outlives the launcher. Made once; never closed
// before the process ends. Null when it cannot be made: the tools then run
// untied, as they did before jobs.
HANDLE tools_job() {
  static const HANDLE job = [] {
    // Not inheritable: a child holding the handle would keep the job alive.
    HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
      ::CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

// Starts the tool with `child` as its standard handles and nothing else
// inherited, inside the tools' job; returns the process handle.
Result<HANDLE, OsError> start_tool(const detail::ToolRun& run, ChildEnds& child) {
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = child.input.get();
  startup.StartupInfo.hStdOutput = child.output.get();
  startup.StartupInfo.hStdError = child.error.get();
  // Only these three handles go to the child, so a tool started at the same
  // time on another thread cannot hold this run's pipes open. Without the
  // list the child still gets them, with every other inheritable handle.
  InheritList inherit({child.input.get(), child.output.get(), child.error.get()});
  // Tools are console programs; without a console of its own the windowed
  // launcher would flash one up for every run.
  // Suspended until it is in the job, so that nothing it starts escapes it.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED;
  if (inherit.ok()) {
    startup.lpAttributeList = inherit.get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  std::wstring application = widen(run.program_file);
  std::wstring command_line = widen(build_command_line(run.program, run.args));
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                        nullptr, nullptr, &startup.StartupInfo, &info)) {
    return Result<HANDLE, OsError>::fail(last_os_error());
  }
  // A tool that cannot be tied to the launcher's life (a job of the caller's
  // that forbids nesting) could outlive a killed launcher and go on writing
  // into the stage folder or the install folder: it never starts.
  const auto abandon = [&info] {
    const OsError error = last_os_error();
    ::TerminateProcess(info.hProcess, 1);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return Result<HANDLE, OsError>::fail(error);
  };
  if (const HANDLE job = tools_job(); job && !::AssignProcessToJobObject(job, info.hProcess)) {
    return abandon();
  }
  if (::ResumeThread(info.hThread) == static_cast<DWORD>(-1)) return abandon();
  ::CloseHandle(info.hThread);
  return Result<HANDLE, OsError>::ok(info.hProcess);
}

// One detached reader thread per output; on failure the tool is ended.
std::optional<OsError> start_readers(const std::shared_ptr<PipeReaders>& readers, HANDLE process) {
  for (int which = 0; which < 2; ++which) {
    {
      std::lock_guard lock(readers->mutex);
      ++readers->running;
    }
    try {
      std::thread(read_pipe, readers, which).detach();
    } catch (const std::system_error&) {
      {
        std::lock_guard lock(readers->mutex);
        --readers->running;
      }
      ::TerminateProcess(process, 1);
      return os_error_from_code(ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  return std::nullopt;
}

// Waits for the process until the deadline, waking for the caller's
// `while_waiting`; a process still running at the deadline is ended.
std::optional<OsError> wait_for_process(HANDLE process, detail::WaitTicks& ticks,
                                        const std::optional<Clock::time_point>& deadline) {
  for (;;) {
    const DWORD waited = ::WaitForSingleObject(
        process, milliseconds_until(detail::earliest(deadline, ticks.next())));
    if (waited == WAIT_OBJECT_0) return std::nullopt;
    if (waited != WAIT_TIMEOUT) {
      const OsError error = last_os_error();
      ::TerminateProcess(process, 1);
      return error;
    }
    if (deadline && Clock::now() >= *deadline) {
      ::TerminateProcess(process, 1);
      ::WaitForSingleObject(process, INFINITE);
      return os_error_from_code(ERROR_TIMEOUT);
    }
    ticks.run_if_due();
  }
}

}  // namespace

namespace detail {

std::optional<std::string> find_program(const std::string& program) {
  return search_program(program);
}

OsError program_not_found() {
  return os_error_from_code(ERROR_FILE_NOT_FOUND);
}

Result<ToolOutput, OsError> run_found_tool(const ToolRun& run, WaitTicks& ticks) {
  using R = Result<ToolOutput, OsError>;
  const auto readers = std::make_shared<PipeReaders>();
  ChildEnds child;
  if (auto opened = open_child_ends(child, *readers); !opened) return R::fail(opened.error());
  auto started = start_tool(run, child);
  if (!started) return R::fail(started.error());
  Handle process(started.value());
  readers->limit = run.output_limit;
  if (run.output_limit) {
    (void)::DuplicateHandle(::GetCurrentProcess(), process.get(), ::GetCurrentProcess(),
                            readers->process.out(), PROCESS_TERMINATE, FALSE, 0);
  }
  // Only the child holds the write ends now, so the reads end when it does.
  child.input.reset();
  child.output.reset();
  child.error.reset();

  std::optional<OsError> failure = start_readers(readers, process.get());
  if (!failure) failure = wait_for_process(process.get(), ticks, run.deadline);
  // A child the tool left running can hold the pipes open long after the
  // tool has ended; past the limit the run counts as timed out all the same.
  if (!readers->wait_until(run.deadline) && !failure) failure = os_error_from_code(ERROR_TIMEOUT);
  if (failure) return R::fail(*failure);
  bool cut_short = false;
  {
    std::lock_guard lock(readers->mutex);
    if (readers->out_of_memory) return R::fail(os_error_from_code(ERROR_NOT_ENOUGH_MEMORY));
    cut_short = readers->over_limit;
  }

  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process.get(), &exit_code)) return R::fail(last_os_error());
  ToolOutput output;
  output.exit_code = exit_code;
  output.std_out = std::move(readers->bytes[0]);
  output.std_err = std::move(readers->bytes[1]);
  output.cut_short = cut_short;
  return R::ok(std::move(output));
}

}  // namespace detail

Status<OsError> start_program(const std::string& program_path) {
  const std::wstring application = widen(program_path);
  std::wstring command_line = widen(build_command_line(program_path, {}));
  const std::optional<std::string> folder = parent_folder(program_path);
  const std::wstring working_folder = widen(folder.value_or(""));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The program opens as the launcher was asked to open (a shortcut set to
  // "Minimised", say): the launcher stands in for it.
  STARTUPINFOW own{};
  own.cb = sizeof own;
  ::GetStartupInfoW(&own);
  if (own.dwFlags & STARTF_USESHOWWINDOW) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
  }
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr,
                        working_folder.empty() ? nullptr : working_folder.c_str(), &startup,
                        &info)) {
    return Status<OsError>::fail(last_os_error());
  }
  // The user started the launcher to get the program: its window may come to
  // the front, which the system otherwise keeps for the launcher.
  (void)::AllowSetForegroundWindow(info.dwProcessId);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return Status<OsError>::ok(Unit{});
}

}  // namespace zelto::platform
