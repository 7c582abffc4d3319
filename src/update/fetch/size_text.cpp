#include "update/fetch/size_text.hpp"

namespace zelto {

std::string megabytes_text(std::uint64_t bytes) {
  // Integer arithmetic only, so every target rounds the same way and the
  // largest sizes cannot overflow.
  constexpr std::uint64_t mebibyte = 1024 * 1024;
  const std::uint64_t whole = bytes / mebibyte;
  const std::uint64_t rest_tenfold = (bytes % mebibyte) * 10;
  std::uint64_t tenths = whole * 10 + rest_tenfold / mebibyte;
  const std::uint64_t remainder = rest_tenfold % mebibyte;
  if (remainder * 2 > mebibyte || (remainder * 2 == mebibyte && tenths % 2 == 1)) ++tenths;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace zelto
