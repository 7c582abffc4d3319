/*
 * Turns key lines into what a release must satisfy; required follows from any line being present,
 * not from how many parse.
 */
#include "update/verify/release_keys.hpp"

namespace zelto {

ReleaseSigning release_signing(const std::vector<std::string_view>& key_lines) {
  ReleaseSigning signing;
  signing.required = !key_lines.empty();
  for (const std::string_view line : key_lines) {
    if (const auto key = read_public_key(line)) signing.keys.push_back(*key);
  }
  return signing;
}

}  // namespace zelto
