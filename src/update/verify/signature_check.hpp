#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace zelto {

// A publisher's Ed25519 key, as minisign writes it.
struct SigningKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> key{};
};

// The second line of a minisign public key file: Base64 of "Ed", the key id
// and the key. Absent for anything else.
std::optional<SigningKey> read_public_key(std::string_view line);

// A minisign signature file: an untrusted comment, the signature, the trusted
// comment and the global signature over the signature and that comment.
struct MinisignSignature {
  // "ED": Ed25519 over the BLAKE2b-512 hash of the file (minisign's default);
  // "Ed": over the file itself (the legacy form).
  bool prehashed = true;
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// Reads the four lines; a carriage return before a line feed is dropped, and
// nothing but line ends may follow the fourth line. The error is a short
// English description.
Result<MinisignSignature> read_signature_file(std::string_view text);

// The key id as minisign prints it: 16 upper-case hexadecimal digits of the
// id read as a little-endian number.
std::string key_id_text(const std::array<unsigned char, 8>& id);

// Whether the comment holds the word "tag:" + `tag_name` exactly, set apart
// from any other words by spaces or tabs (no other white space).
bool comment_binds_tag(std::string_view comment, std::string_view tag_name);

struct SignatureCheck {
  std::optional<std::string> key_id;  // key_id_text, once the file could be read
  // Both signatures hold and the trusted comment names the release's tag.
  bool tag_bound = false;
  // Why the digest list cannot be trusted; absent when it can.
  std::optional<std::string> problem;
};

// Verifies `signature_file` over the digest list's bytes: a key id among
// `keys`, the signature by that key, the global signature over the
// signature and the trusted comment, and the tag word in that comment.
SignatureCheck check_signature(std::string_view list, std::string_view signature_file,
                               const std::vector<SigningKey>& keys, std::string_view tag_name);

}  // namespace zelto
