/*
 * Polls `path` until no process holds it, pausing by HeldFilePacing.
 */
#include "update/install/held_files.hpp"

namespace zelto {

void wait_while_held(const std::string& path) {
  HeldFilePacing pacing;
  while (platform::file_is_held(path) && pacing.pause()) {
  }
}

}  // namespace zelto
