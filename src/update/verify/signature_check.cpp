/*
 * Parses minisign public keys and signature files and checks, with libsodium, that a digest list
 * was signed by a trusted key for a given release tag. check_signature runs the steps in order:
 * start the library, parse the four-line signature file, find the key by its 8-byte id, verify the
 * list either raw or pre-hashed, verify the global signature over the signature and trusted
 * comment, then require a tag word in that comment. Each failure fills problem and returns at
 * once; key_id is filled as soon as the file parses.
 */
#include "update/verify/signature_check.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "common/text.hpp"

namespace zelto {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// Base64 (standard alphabet, padded as minisign writes it) of exactly
// `size` bytes; anything else, longer or shorter, is refused.
template <std::size_t size>
std::optional<std::array<unsigned char, size>> decode_exactly(std::string_view base64) {
  // The decoder needs room for what the text could hold, which may be more
  // than `size` for a text that is too long.
  std::string bytes(base64.size() / 4 * 3 + 3, '\0');
  // For a 74-byte signature, 100 characters of text give a buffer of 100 / 4 * 3 + 3 = 78 bytes.
  std::size_t length = 0;
  const char* end = nullptr;
  // end must reach the text's end, so trailing characters are refused rather than skipped, and
  // length must equal size, so a text that decodes to fewer or more bytes fails.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(),
                        base64.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != base64.data() + base64.size() || length != size) {
    return std::nullopt;
  }
  std::array<unsigned char, size> out{};
  std::copy_n(bytes.begin(), size, out.begin());
  return out;
}

// libsodium picks its implementations once; verifying works without it, but
// it is what the library asks for.
bool sodium_ready() {
  // A static local: sodium_init runs once per process, and a failure is remembered for every later
  // call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool verify(const std::array<unsigned char, 64>& signature, std::string_view message,
            const std::array<unsigned char, 32>& key) {
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

// The full 64-byte unkeyed BLAKE2b of the bytes, which is what a pre-hashed signature covers.
std::string blake2b_512(std::string_view bytes) {
  std::string hash(64, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  return hash;
}

}  // namespace

std::optional<SigningKey> read_public_key(std::string_view line) {
  // A key line decodes to 42 bytes: the two algorithm bytes "Ed", an 8-byte id at offset 2 and the
  // 32-byte key at offset 10.
  const auto bytes = decode_exactly<42>(text::trim(line));
  if (!bytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
  SigningKey key;
  std::copy_n(bytes->begin() + 2, 8, key.id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignSignature> read_signature_file(std::string_view text) {
  using Out = Result<MinisignSignature>;
  const auto lines = text::split_lines(text);
  // Four lines are needed; any further lines must be empty, so trailing empty lines are accepted.
  if (lines.size() < 4) return Out::fail("the signature file has fewer than four lines");
  if (std::any_of(lines.begin() + 4, lines.end(), [](std::string_view l) { return !l.empty(); })) {
    return Out::fail("the signature file has more than four lines");
  }
  if (!lines[0].starts_with(untrusted_prefix)) {
    return Out::fail("the first line is not an untrusted comment");
  }
  // 74 bytes: two algorithm bytes, the 8-byte key id at offset 2 and the 64-byte signature at
  // offset 10.
  const auto signature = decode_exactly<74>(lines[1]);
  if (!signature) return Out::fail("the second line is not a minisign signature");
  MinisignSignature out;
  const unsigned char first = (*signature)[0];
  const unsigned char second = (*signature)[1];
  if (first != 'E' || (second != 'D' && second != 'd')) {
    return Out::fail("the signature's algorithm is neither ED nor Ed");
  }
  // "ED" means the list's BLAKE2b-512 was signed, "Ed" that the list itself was.
  out.prehashed = second == 'D';
  std::copy_n(signature->begin() + 2, 8, out.key_id.begin());
  std::copy_n(signature->begin() + 10, 64, out.signature.begin());
  if (!lines[2].starts_with(trusted_prefix)) {
    return Out::fail("the third line is not a trusted comment");
  }
  // The comment is kept without its prefix; the global signature is checked over exactly this
  // text.
  out.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  const auto global = decode_exactly<64>(lines[3]);
  if (!global) return Out::fail("the fourth line is not a global signature");
  out.global_signature = *global;
  return Out::ok(std::move(out));
}

std::string key_id_text(const std::array<unsigned char, 8>& id) {
  std::string out;
  // The bytes are printed from last to first in upper-case hex: an id of 01 02 03 04 05 06 07 08
  // becomes "0807060504030201".
  for (std::size_t i = id.size(); i-- > 0;) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", id[i]);
    out += digits;
  }
  return out;
}

bool comment_binds_tag(std::string_view comment, std::string_view tag_name) {
  // Only ASCII blanks part words: a tag may hold any other character (git
  // allows a no-break space), and such a tag must not bind its first part.
  constexpr std::string_view blanks = " \t";
  const std::string wanted = "tag:" + std::string(tag_name);
  // Scans words parted by spaces or tabs; a word must equal "tag:" plus the whole tag, so for tag
  // v1.2 the comment "file:list tag:v1.2" binds, while for tag v1 the word "tag:v1.2" does not.
  while (true) {
    const std::size_t start = comment.find_first_not_of(blanks);
    if (start == std::string_view::npos) return false;
    comment.remove_prefix(start);
    const std::string_view word = comment.substr(0, comment.find_first_of(blanks));
    if (word == wanted) return true;
    comment.remove_prefix(word.size());
  }
}

SignatureCheck check_signature(std::string_view list, std::string_view signature_file,
                               const std::vector<SigningKey>& keys, std::string_view tag_name) {
  SignatureCheck check;
  if (!sodium_ready()) {
    check.problem = "the cryptography library could not be started";
    return check;
  }
  const auto read = read_signature_file(signature_file);
  if (!read) {
    check.problem = read.error();
    return check;
  }
  const MinisignSignature& signature = read.value();
  // Filled before the key lookup, so a caller can report which key signed even when it is not
  // trusted.
  check.key_id = key_id_text(signature.key_id);

  // Keys are matched by id alone; the first key with that id is the only one tried.
  const auto key = std::find_if(keys.begin(), keys.end(),
                                [&](const SigningKey& k) { return k.id == signature.key_id; });
  if (key == keys.end()) {
    check.problem = "signed with key " + *check.key_id + ", which is not a trusted key";
    return check;
  }
  const bool signed_list = signature.prehashed
                               ? verify(signature.signature, blake2b_512(list), key->key)
                               : verify(signature.signature, list, key->key);
  if (!signed_list) {
    check.problem = "the signature does not match the digest list";
    return check;
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // comment cannot be moved from one signature to another.
  std::string signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment += signature.trusted_comment;
  if (!verify(signature.global_signature, signed_comment, key->key)) {
    check.problem = "the trusted comment is not the one that was signed";
    return check;
  }
  // Both signatures hold here; a missing tag word still sets problem, so a list signed for another
  // release is refused.
  check.tag_bound = comment_binds_tag(signature.trusted_comment, tag_name);
  if (!check.tag_bound) {
    check.problem = "the trusted comment does not hold the word tag:" + std::string(tag_name);
  }
  return check;
}

}  // namespace zelto
