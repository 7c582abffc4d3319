/*
 * Wraps libsodium's incremental SHA-256 state. Construct it, call update any number of times, then
 * call finish_hex once; sha256_hex does all three for a single buffer.
 */
#include "sha256.hpp"

#include <array>

namespace zelto::release_tool {

Sha256::Sha256() {
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::string_view bytes) {
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
}

std::string Sha256::finish_hex() {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state_, digest.data());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  // sodium_bin2hex writes a terminating zero, which needs the extra byte; the returned string
  // drops it and keeps exactly 64 digits.
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 sha;
  sha.update(bytes);
  return sha.finish_hex();
}

}  // namespace zelto::release_tool
