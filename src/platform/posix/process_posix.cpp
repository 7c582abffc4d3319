#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "common/text.hpp"
#include "platform/environment.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/tool_process.hpp"

extern char** environ;

namespace zelto::platform {
namespace {

using Clock = detail::ToolClock;
using detail::earliest;
using detail::WaitTicks;

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> search_folders(const std::string& name) {
  std::vector<std::string> folders;
  if (const auto own = own_executable_path()) {
    if (const auto folder = parent_folder(*own)) folders.push_back(*folder);
  }
  // Empty PATH entries would mean the current folder, which is never searched.
  const std::string path = get_env("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = join_path(folder, name);
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// A name with a folder is used as it is. A bare name is searched for in the
// launcher's own folder, then along PATH; the Windows tool names the callers
// use ("curl.exe") are also tried without their ".exe".
std::optional<std::string> search_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  if (auto found = search_folders(program)) return found;
  constexpr std::string_view exe = ".exe";
  if (program.size() > exe.size() &&
      text::equals_ignore_ascii_case(std::string_view(program).substr(program.size() - exe.size()),
                                     exe)) {
    return search_folders(program.substr(0, program.size() - exe.size()));
  }
  return std::nullopt;
}

std::vector<char*> make_argv(std::vector<std::string>& texts) {
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  return argv;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// File actions and attributes are released on every path out.
class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

std::uint32_t exit_code_of(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  // Ended by a signal: reported as a shell does, 128 plus the signal number.
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 1;
}

int wait_for(pid_t pid, int options = 0) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, options);
  } while (r < 0 && errno == EINTR);
  return r == pid ? status : -1;
}

// Starts a tool that ends with the launcher: on Linux the kernel kills it when
// the thread that started it ends, and the thread waits for every tool it
// starts, so that is when the launcher's process ends, closed or killed. The
// program the user starts (start_program) is no tool and is never tied so.
// Returns 0 or the errno of the failed start; `input`, `output` and `error`
// become the child's standard handles.
// vfork, not fork: the child borrows the launcher's memory until its exec
// instead of copying the page tables of the whole address space (the window's
// renderer maps a great deal), which then costs the launcher a page fault on
// each page it writes next. The calling thread waits meanwhile, so the child
// only makes system calls and writes its own locals, and never returns;
// nothing between vfork and exec takes a lock another thread may hold.
int spawn_tool(pid_t& pid, const char* file, char* const* argv, int input, int output, int error) {
  // Carries the errno of a failed exec back; closed by a successful one.
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
#ifdef __linux__
  const pid_t launcher = ::getpid();
#endif
  pid = ::vfork();
  if (pid < 0) {
    const int failure = errno;
    close_fd(report[0]);
    close_fd(report[1]);
    return failure;
  }
  if (pid == 0) {
#ifdef __linux__
    // The launcher may have ended before the tie was made.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != launcher) ::_exit(127);
#endif
    // Above 2 first, so that no handle is overwritten before it is placed
    // (a launcher started without standard handles gets 0 to 2 for these).
    const int high[3] = {::fcntl(input, F_DUPFD_CLOEXEC, 3), ::fcntl(output, F_DUPFD_CLOEXEC, 3),
                         ::fcntl(error, F_DUPFD_CLOEXEC, 3)};
    if (high[0] >= 0 && high[1] >= 0 && high[2] >= 0 && ::dup2(high[0], 0) >= 0 &&
        ::dup2(high[1], 1) >= 0 && ::dup2(high[2], 2) >= 0) {
      ::execve(file, argv, environ);
    }
    const int failure = errno;
    ssize_t ignored = ::write(report[1], &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
  }
  close_fd(report[1]);
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close_fd(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    wait_for(pid);
    pid = -1;
    return failure != 0 ? failure : ENOEXEC;
  }
  return 0;
}

// Ends a child that ran out of time and collects it.
Result<ToolOutput, OsError> time_out(pid_t pid) {
  ::kill(pid, SIGKILL);
  wait_for(pid);
  return Result<ToolOutput, OsError>::fail(os_error_from_code(ETIMEDOUT));
}

int milliseconds_until(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
  // Round up, so the loop does not spin on a deadline a fraction away.
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

}  // namespace

namespace detail {

std::optional<std::string> find_program(const std::string& program) {
  return search_program(program);
}

OsError program_not_found() {
  return os_error_from_code(ENOENT);
}

Result<ToolOutput, OsError> run_found_tool(const ToolRun& run, WaitTicks& ticks) {
  using R = Result<ToolOutput, OsError>;
  const auto& deadline = run.deadline;

  // Close-on-exec pipes: a child started meanwhile by another thread must not
  // keep their ends open. dup2 in the child clears the flag on 1 and 2.
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return R::fail(last_os_error());
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    const OsError error = last_os_error();
    close_fd(out_pipe[0]);
    close_fd(out_pipe[1]);
    return R::fail(error);
  }

  int input = -1;
  do {
    input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  } while (input < 0 && errno == EINTR);
  if (input < 0) {
    const OsError error = last_os_error();
    for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]}) close_fd(*fd);
    return R::fail(error);
  }
  std::vector<std::string> texts{run.program};
  texts.insert(texts.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv = make_argv(texts);
  pid_t pid = -1;
  const int spawn_error =
      spawn_tool(pid, run.program_file.c_str(), argv.data(), input, out_pipe[1], err_pipe[1]);
  close_fd(input);
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  if (spawn_error != 0) {
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    return R::fail(os_error_from_code(static_cast<std::uint32_t>(spawn_error)));
  }

  // Read both outputs as they come, so a child that fills one pipe while the
  // launcher waits on the other never stalls.
  ToolOutput output;
  struct Stream {
    int fd;
    std::string* bytes;
  };
  Stream streams[2] = {{out_pipe[0], &output.std_out}, {err_pipe[0], &output.std_err}};
  char buffer[64 * 1024];
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    pollfd fds[2];
    for (int i = 0; i < 2; ++i) fds[i] = {streams[i].fd, POLLIN, 0};
    const int ready = ::poll(fds, 2, milliseconds_until(earliest(deadline, ticks.next())));
    ticks.run_if_due();
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      const OsError error = last_os_error();
      close_fd(streams[0].fd);
      close_fd(streams[1].fd);
      ::kill(pid, SIGKILL);
      wait_for(pid);
      return R::fail(error);
    }
    if (ready == 0 && deadline && Clock::now() >= *deadline) {
      close_fd(streams[0].fd);
      close_fd(streams[1].fd);
      return time_out(pid);
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n =
          ::read(streams[i].fd, buffer,
                 detail::read_size(streams[i].bytes->size(), run.output_limit, sizeof buffer));
      if (n > 0) {
        const detail::Intake intake = detail::take_in(
            *streams[i].bytes, buffer, static_cast<std::size_t>(n), run.output_limit);
        if (intake == detail::Intake::taken) continue;
        // Enough read, or no memory for more: the tool ends here.
        close_fd(streams[0].fd);
        close_fd(streams[1].fd);
        ::kill(pid, SIGKILL);
        const int status = wait_for(pid);
        if (intake == detail::Intake::out_of_memory) return R::fail(os_error_from_code(ENOMEM));
        output.exit_code = exit_code_of(status);
        output.cut_short = true;
        return R::ok(std::move(output));
      } else if (n == 0 || errno != EINTR) {
        close_fd(streams[i].fd);
      }
    }
  }

  int status = 0;
  if (!deadline && !ticks.next()) {
    status = wait_for(pid);
  } else {
    // The outputs are closed, so the child is normally ending; keep watching
    // the clock in case it lives on without them.
    for (;;) {
      int s = 0;
      pid_t r;
      do {
        r = ::waitpid(pid, &s, WNOHANG);
      } while (r < 0 && errno == EINTR);
      if (r == pid) {
        status = s;
        break;
      }
      if (r < 0) return R::fail(last_os_error());
      if (deadline && Clock::now() >= *deadline) return time_out(pid);
      ticks.run_if_due();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (status < 0) return R::fail(last_os_error());
  output.exit_code = exit_code_of(status);
  return R::ok(std::move(output));
}

}  // namespace detail

Status<OsError> start_program(const std::string& program_path) {
  using S = Status<OsError>;
  // The child changes folder before the program is loaded, so a relative path
  // must be made absolute against the launcher's folder first.
  std::string path = program_path;
  if (path.empty() || path.front() != '/') {
    std::vector<char> cwd(4096);
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return S::fail(last_os_error());
      cwd.resize(cwd.size() * 2);
    }
    path = join_path(cwd.data(), path);
  }
  const std::string folder = parent_folder(path).value_or("/");

  SpawnActions actions;
  if (!actions.ok()) return S::fail(os_error_from_code(ENOMEM));
  const int chdir_error = ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
  if (chdir_error != 0) return S::fail(os_error_from_code(static_cast<std::uint32_t>(chdir_error)));

  std::vector<std::string> texts{path};
  std::vector<char*> argv = make_argv(texts);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (error != 0) return S::fail(os_error_from_code(static_cast<std::uint32_t>(error)));

  // Nobody waits for the program; collect its exit status in the background
  // so a long-lived launcher does not gather zombies.
  try {
    std::thread([pid] { wait_for(pid); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until the launcher ends; it
    // runs all the same.
  }
  return S::ok(Unit{});
}

}  // namespace zelto::platform
