// Prints each argument it received on its own line, as the C runtime parsed it.
#include <cstdio>
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 0;
}
