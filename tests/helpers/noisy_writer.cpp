// A child process for the process tests.
//
//   noisy-writer flood BYTES EXIT_CODE  writes BYTES bytes to each of standard
//                                       output ("abc..z" repeated) and standard
//                                       error ("ABC..Z" repeated), in alternating
//                                       chunks, then exits with EXIT_CODE
//   noisy-writer sleep                  never ends on its own
//   noisy-writer hold                   writes "started-in.txt" like a started
//                                       program, then waits until a file
//                                       "release.txt" appears beside it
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

namespace {

#ifdef _WIN32
std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return out;
}

std::string working_folder() {
  wchar_t buffer[32768];
  const DWORD n = GetCurrentDirectoryW(32768, buffer);
  return n > 0 && n < 32768 ? utf8(buffer) : std::string();
}

std::wstring sibling(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  std::wstring path(buffer, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

bool sibling_exists(const char* name) {
  const std::string narrow = name;
  return GetFileAttributesW(sibling(std::wstring(narrow.begin(), narrow.end()).c_str()).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

void write_report(const std::string& text) {
  FILE* file = _wfopen(sibling(L"started-in.txt").c_str(), L"wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
#else
std::string working_folder() {
  char buffer[65536];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string sibling(const char* name) {
  char buffer[65536];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return name;
  const std::string path(buffer, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

bool sibling_exists(const char* name) {
  return access(sibling(name).c_str(), F_OK) == 0;
}

void write_report(const std::string& text) {
  FILE* file = std::fopen(sibling("started-in.txt").c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
#endif

void write_pattern(FILE* stream, char first, std::size_t offset, std::size_t count) {
  std::string chunk(count, '\0');
  for (std::size_t i = 0; i < count; ++i) chunk[i] = static_cast<char>(first + (offset + i) % 26);
  std::fwrite(chunk.data(), 1, chunk.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (argc == 1) {
    write_report(working_folder());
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
  if (mode == "hold") {
    write_report(working_folder());
    while (!sibling_exists("release.txt"))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
  }
  if (mode == "sleep") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::fprintf(stderr, "unknown mode\n");
  return 2;
}
