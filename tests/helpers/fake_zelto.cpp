// Stand-in for the installed program in the end-to-end tests of the Windows
// build, copied beside the launcher as zelto.exe.
//
//   fake-zelto --version  prints the content of "version-answer.txt" beside
//                         its executable ("0.2.3" when that file is missing)
//   fake-zelto ...        (anything else, as a started program) appends its
//                         working folder and a line feed to "starts.txt"
//                         beside its executable; then, if "keep-running.txt"
//                         lies beside it, keeps running for ten minutes
//                         (a program the user has open while it is updated);
//                         on Windows, when a file "show-state.txt" lies
//                         beside it, it writes the show state it was given
//                         there ("none", or STARTUPINFO's wShowWindow)
// Both exit with code 0.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "beside_self.hpp"

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    FILE* answer = helper::open_beside_self("version-answer.txt", "rb");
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
  FILE* starts = helper::open_beside_self("starts.txt", "ab");
  if (starts != nullptr) {
    const std::string line = helper::working_folder() + "\n";
    std::fwrite(line.data(), 1, line.size(), starts);
    std::fclose(starts);
  }
#ifdef _WIN32
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  FILE* shown = helper::exists_beside_self("show-state.txt")
                    ? helper::open_beside_self("show-state.txt", "wb")
                    : nullptr;
  if (shown != nullptr) {
    const std::string state = (startup.dwFlags & STARTF_USESHOWWINDOW)
                                  ? std::to_string(startup.wShowWindow)
                                  : std::string("none");
    std::fwrite(state.data(), 1, state.size(), shown);
    std::fclose(shown);
  }
#endif
  if (helper::exists_beside_self("keep-running.txt")) {
#ifdef _WIN32
    Sleep(600 * 1000);
#else
    sleep(600);
#endif
  }
  return 0;
}
