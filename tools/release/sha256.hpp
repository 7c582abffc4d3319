#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelto::release_tool {

// SHA-256 (FIPS 180-4), fed in pieces. The publishing tool needs the digest
// the launcher will compare, on machines where certutil does not exist.
class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  // 64 lower-case hexadecimal digits, the form the launcher compares. The
  // object is spent afterwards.
  std::string finish_hex();

 private:
  void compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t total_bytes_ = 0;
};

std::string sha256_hex(std::string_view bytes);

}  // namespace zelto::release_tool
