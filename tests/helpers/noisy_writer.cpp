// A child process for the process tests.
//
//   noisy-writer flood BYTES EXIT_CODE  writes BYTES bytes to each of standard
//                                       output ("abc..z" repeated) and standard
//                                       error ("ABC..Z" repeated), in alternating
//                                       chunks, then exits with EXIT_CODE
//   noisy-writer sleep                  never ends on its own
//   noisy-writer pause MS               ends with code 0 after MS milliseconds
//   noisy-writer leave-child SECONDS    answers "0.2.4" at once and ends, leaving
//                                       a child that holds both outputs open
//                                       for SECONDS seconds
//   noisy-writer hold                   writes "started-in.txt" like a started
//                                       program, then waits until a file
//                                       "release.txt" appears beside it
//   noisy-writer endless                writes "0.2.4\n" and then "abc..z"
//                                       repeated to standard output until it
//                                       is ended (or cannot write)
//   noisy-writer --version              the same: an installed program that
//                                       floods its answer
//   noisy-writer                        (no arguments, as a started program)
//                                       writes its working folder to the file
//                                       "started-in.txt" beside its executable
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "beside_self.hpp"

namespace {

void write_report(const std::string& text) {
  FILE* file = helper::open_beside_self("started-in.txt", "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

void write_pattern(FILE* stream, char first, std::size_t offset, std::size_t count) {
  std::string chunk(count, '\0');
  for (std::size_t i = 0; i < count; ++i) chunk[i] = static_cast<char>(first + (offset + i) % 26);
  std::fwrite(chunk.data(), 1, chunk.size(), stream);
  std::fflush(stream);
}

// Starts a copy of this program that sleeps for `seconds` with the same
// standard output and error, and does not wait for it.
bool leave_child(const char* seconds) {
#ifdef _WIN32
  wchar_t own[32768];
  const DWORD n = GetModuleFileNameW(nullptr, own, 32768);
  if (n == 0 || n >= 32768) return false;
  const std::string narrow_seconds = seconds;
  std::wstring command_line = L"\"" + std::wstring(own, n) + L"\" sleep-for " +
                              std::wstring(narrow_seconds.begin(), narrow_seconds.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(own, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
#else
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));
    _exit(0);
  }
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc == 1) {
    write_report(helper::working_folder());
    return 0;
  }
  const std::string mode = argv[1];
  if (mode == "flood" && argc == 4) {
    const std::size_t total = std::strtoull(argv[2], nullptr, 10);
    const int exit_code = std::atoi(argv[3]);
    constexpr std::size_t chunk = 16 * 1024;
    for (std::size_t done = 0; done < total; done += chunk) {
      const std::size_t count = total - done < chunk ? total - done : chunk;
      write_pattern(stdout, 'a', done, count);
      write_pattern(stderr, 'A', done, count);
    }
    return exit_code;
  }
  if (mode == "endless" || mode == "--version") {
    std::fputs("0.2.4\n", stdout);
    for (std::size_t done = 0;; done += 16 * 1024) {
      write_pattern(stdout, 'a', done, 16 * 1024);
      if (std::ferror(stdout)) return 3;
    }
  }
  // The waiting modes give up after this long (exit code 4), so a caller that
  // failed before releasing them never leaves them running.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  if (mode == "hold") {
    write_report(helper::working_folder());
    while (!helper::exists_beside_self("release.txt")) {
      if (std::chrono::steady_clock::now() > give_up) return 4;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  if (mode == "until-exists" && argc == 3) {
    // Ends only once the caller has created the file: a run that lasts as
    // long as the caller needs, however fast or slow the machine.
    for (;;) {
      if (std::FILE* file = std::fopen(argv[2], "rb")) {
        std::fclose(file);
        return 0;
      }
      if (std::chrono::steady_clock::now() > give_up) return 4;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (mode == "pause" && argc == 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
  }
  if (mode == "leave-child" && argc == 3) {
    if (!leave_child(argv[2])) return 3;
    std::fputs("0.2.4\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  if (mode == "sleep-for" && argc == 3) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
    return 0;
  }
  if (mode == "sleep") {
    // Until it is ended, which its callers do within seconds.
    std::this_thread::sleep_until(give_up);
    return 4;
  }
  std::fprintf(stderr, "unknown mode\n");
  return 2;
}
