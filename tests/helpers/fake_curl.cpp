// Stand-in for curl.exe in the end-to-end tests of the Windows build (Wine
// has none), copied beside the launcher, where the launcher looks first.
//
//   fake-curl ...  prints the content of "curl-answer.txt" beside its
//                  executable (nothing when it is missing) and exits with 0
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "beside_self.hpp"

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  FILE* answer = helper::open_beside_self("curl-answer.txt", "rb");
  if (answer == nullptr) return 0;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, answer)) > 0) std::fwrite(chunk, 1, n, stdout);
  std::fclose(answer);
  return 0;
}
