/*
 * Writes raw bytes to standard error and flushes, so nothing waits in stdio's buffer.
 */
#include <cstdio>

#include "platform/standard_error.hpp"

namespace zelto::platform {

void write_standard_error(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zelto::platform
