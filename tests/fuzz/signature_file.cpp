// A minisign signature file as downloaded beside the digest list, and its
// check against a list and the test-only key.

#include <sodium.h>

#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "update/verify/release_keys.hpp"
#include "update/verify/signature_check.hpp"

namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelto::fuzz::as_text(data, size);
  const auto read = zelto::read_signature_file(text);
  if (read) {
    const zelto::MinisignSignature& signature = read.value();
    // The comment is one line; written again in minisign's own form, the
    // file reads back the same.
    FUZZ_CHECK(signature.trusted_comment.find('\n') == std::string::npos);
    std::vector<unsigned char> first = {
        'E', static_cast<unsigned char>(signature.prehashed ? 'D' : 'd')};
    first.insert(first.end(), signature.key_id.begin(), signature.key_id.end());
    first.insert(first.end(), signature.signature.begin(), signature.signature.end());
    const std::string written =
        "untrusted comment: again\n" + base64(first.data(), first.size()) +
        "\ntrusted comment: " + signature.trusted_comment + "\n" +
        base64(signature.global_signature.data(), signature.global_signature.size()) + "\n";
    const auto again = zelto::read_signature_file(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->prehashed == signature.prehashed);
    FUZZ_CHECK(again->key_id == signature.key_id);
    FUZZ_CHECK(again->signature == signature.signature);
    FUZZ_CHECK(again->trusted_comment == signature.trusted_comment);
    FUZZ_CHECK(again->global_signature == signature.global_signature);
  }
  // Nothing the fuzzer makes up carries the test key's signature.
  static const std::vector<zelto::SigningKey> keys =
      zelto::release_signing({"RWRrzGvF+R8iNOonWZFgKmc3OaO6eiZCKIvb4o1cFS/MFLB0TG3l/Jxm"}).keys;
  const auto check = zelto::check_signature("0123  Zelto-Windows-x64.zip\n", text, keys, "v0.2.4");
  FUZZ_CHECK(check.problem.has_value());
  FUZZ_CHECK(check.key_id.has_value() == read.has_value());
  return 0;
}
