#pragma once

#include <string>
#include <string_view>

#include <sodium.h>

namespace zelto::release_tool {

// SHA-256 through libsodium, fed in pieces. The publishing tool needs the
// digest the launcher will compare, on machines where certutil does not exist.
class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  // 64 lower-case hexadecimal digits, the form the launcher compares. The
  // object is spent afterwards.
  std::string finish_hex();

 private:
  crypto_hash_sha256_state state_;
};

std::string sha256_hex(std::string_view bytes);

}  // namespace zelto::release_tool
