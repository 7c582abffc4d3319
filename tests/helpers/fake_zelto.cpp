// Stand-in for the installed program in the end-to-end tests of the Windows
// build, copied beside the launcher as zelto.exe.
//
//   fake-zelto --version  prints the content of "version-answer.txt" beside
//                         its executable ("0.2.3" when that file is missing)
//   fake-zelto ...        (anything else, as a started program) appends its
//                         working folder and a line feed to "starts.txt"
//                         beside its executable
// Both exit with code 0.
#include <cstdio>
#include <cstring>
#include <string>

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
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return out;
}

std::string working_folder() {
  wchar_t buffer[32768];
  const DWORD n = GetCurrentDirectoryW(32768, buffer);
  return n > 0 && n < 32768 ? utf8(buffer) : std::string();
}

FILE* open_sibling(const wchar_t* name, const wchar_t* mode) {
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  const std::wstring own(buffer, n);
  const std::wstring path = own.substr(0, own.find_last_of(L"\\/") + 1) + name;
  return _wfopen(path.c_str(), mode);
}

FILE* open_answer() {
  return open_sibling(L"version-answer.txt", L"rb");
}
FILE* open_starts() {
  return open_sibling(L"starts.txt", L"ab");
}
#else
std::string working_folder() {
  char buffer[65536];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

FILE* open_sibling(const char* name, const char* mode) {
  char buffer[65536];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::fopen(name, mode);
  const std::string own(buffer, static_cast<std::size_t>(n));
  return std::fopen((own.substr(0, own.rfind('/') + 1) + name).c_str(), mode);
}

FILE* open_answer() {
  return open_sibling("version-answer.txt", "rb");
}
FILE* open_starts() {
  return open_sibling("starts.txt", "ab");
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    FILE* answer = open_answer();
    if (answer == nullptr) {
      std::fputs("0.2.3\n", stdout);
      return 0;
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, answer)) > 0) std::fwrite(chunk, 1, n, stdout);
    std::fclose(answer);
    return 0;
  }
  FILE* starts = open_starts();
  if (starts != nullptr) {
    const std::string line = working_folder() + "\n";
    std::fwrite(line.data(), 1, line.size(), starts);
    std::fclose(starts);
  }
  return 0;
}
