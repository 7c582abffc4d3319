// Preloaded (LD_PRELOAD) into the launcher by the kill-anywhere test: ends the
// process with SIGKILL right before or right after one of the calls that
// change files or run tools, as a power cut or End task would.
//
//   ZELTO_KILL_PROGRAM=NAME  the file name of the program to count in (others,
//                            such as setpriv on the way, are left alone)
//   ZELTO_KILL_LOG=FILE      appends one line per point: "N before|after CALL ARGUMENT"
//   ZELTO_KILL_AT=N          kills the process at point N (counted from 1)
//
// A dry run with the log lists the points; each test run then kills at one.
// The program's children do not inherit the library: it takes itself out of
// LD_PRELOAD, so the tools the launcher runs are never counted or killed.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> points{0};
bool active = false;
long kill_at = 0;
int log_fd = -1;

bool is_the_program() {
  const char* wanted = std::getenv("ZELTO_KILL_PROGRAM");
  char path[4096];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (wanted == nullptr || size <= 0) return false;
  path[size] = '\0';
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0;
}

__attribute__((constructor)) void start() {
  if (!is_the_program()) return;
  active = true;
  if (const char* at = std::getenv("ZELTO_KILL_AT")) kill_at = std::atol(at);
  if (const char* log = std::getenv("ZELTO_KILL_LOG")) {
    log_fd = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  }
  ::unsetenv("LD_PRELOAD");
}

void point(const char* when, const char* call, const char* argument) {
  if (!active) return;
  const long n = ++points;
  if (log_fd >= 0) {
    char line[4200];
    const int size = std::snprintf(line, sizeof line, "%ld %s %s %s\n", n, when, call,
                                   argument != nullptr ? argument : "-");
    if (size > 0) {
      ::syscall(SYS_write, log_fd, line,
                static_cast<size_t>(size < static_cast<int>(sizeof line) ? size : sizeof line - 1));
    }
  }
  if (n == kill_at) ::syscall(SYS_kill, ::syscall(SYS_getpid), SIGKILL);
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Counts a call: a point before it and one after it.
template <typename Call>
auto counted(const char* name, const char* argument, Call call) {
  point("before", name, argument);
  auto result = call();
  point("after", name, argument);
  return result;
}

bool writes(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  static const auto next = real<int (*)(const char*, const char*)>("rename");
  return counted("rename", to, [&] { return next(from, to); });
}

int link(const char* from, const char* to) {
  static const auto next = real<int (*)(const char*, const char*)>("link");
  return counted("link", to, [&] { return next(from, to); });
}

int unlink(const char* path) {
  static const auto next = real<int (*)(const char*)>("unlink");
  return counted("unlink", path, [&] { return next(path); });
}

int mkdir(const char* path, mode_t mode) {
  static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
  return counted("mkdir", path, [&] { return next(path, mode); });
}

int rmdir(const char* path) {
  static const auto next = real<int (*)(const char*)>("rmdir");
  return counted("rmdir", path, [&] { return next(path); });
}

int mkstemps(char* pattern, int suffix_length) {
  static const auto next = real<int (*)(char*, int)>("mkstemps");
  return counted("mkstemps", pattern, [&] { return next(pattern, suffix_length); });
}

int fchmod(int fd, mode_t mode) {
  static const auto next = real<int (*)(int, mode_t)>("fchmod");
  return counted("fchmod", nullptr, [&] { return next(fd, mode); });
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  return counted("fsync", nullptr, [&] { return next(fd); });
}

// Only opens that may change a file count; reading is harmless.
int open(const char* path, int flags, ...) {
  static const auto next = real<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (!writes(flags)) return next(path, flags, mode);
  return counted("open", path, [&] { return next(path, flags, mode); });
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  static const auto next =
      real<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                   char* const[], char* const[])>("posix_spawn");
  return counted("posix_spawn", path,
                 [&] { return next(pid, path, actions, attributes, argv, envp); });
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  static const auto next =
      real<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                   char* const[], char* const[])>("posix_spawnp");
  return counted("posix_spawnp", file,
                 [&] { return next(pid, file, actions, attributes, argv, envp); });
}

// Tools are started with vfork and exec. A vfork child cannot come back out
// of this function (it would return through the frame its parent still needs),
// so the child is made with fork here, which the launcher's use of vfork
// allows. The point after it is the launcher's alone: the child must not
// count, let alone kill itself.
pid_t vfork() {
  static const auto next = real<pid_t (*)()>("fork");
  point("before", "vfork", nullptr);
  const pid_t child = next();
  if (child != 0) point("after", "vfork", nullptr);
  return child;
}

// The end of a tool run: a point after each child reaped.
pid_t waitpid(pid_t pid, int* status, int options) {
  static const auto next = real<pid_t (*)(pid_t, int*, int)>("waitpid");
  const pid_t reaped = next(pid, status, options);
  if (reaped > 0) point("after", "waitpid", nullptr);
  return reaped;
}

}  // extern "C"
