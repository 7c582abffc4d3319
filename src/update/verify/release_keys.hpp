#pragma once

#include <string_view>
#include <vector>

#include "update/verify/signature_check.hpp"

namespace zelto {

// The publisher's public-key lines built into this executable (the build
// setting ZELTO_RELEASE_PUBLIC_KEYS); none in a build without keys. Defined
// in a file generated at build time that each executable links, so a
// test-only launcher links the same library with other keys.
std::vector<std::string_view> built_in_release_key_lines();

// What a build demands of a release before installing it.
struct ReleaseSigning {
  // The build carries keys: the digest list must be signed by one of them.
  bool required = false;
  std::vector<SigningKey> keys;
};

// Any line makes signatures required; a line that is not a public key adds
// no key, so nothing it would stand for is ever accepted.
ReleaseSigning release_signing(const std::vector<std::string_view>& key_lines);

}  // namespace zelto
