// The SHA-256 digest read from certutil's output.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "update/verify/digest.hpp"

namespace {

bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

void check_found(std::string_view output, const std::optional<std::string>& digest) {
  if (!digest) return;
  FUZZ_CHECK(digest->size() == 64);
  FUZZ_CHECK(std::all_of(digest->begin(), digest->end(), is_lower_hex));
  FUZZ_CHECK(zelto::text::contains(zelto::text::ascii_lower(output), *digest));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static constexpr char hex[] = "0123456789abcdefABCDEF";
  std::string written;
  for (int i = 0; i < 64; ++i) written += hex[in.ConsumeIntegralInRange(0, 21)];
  const std::string output = in.ConsumeRemainingBytesAsString();

  const auto digest = zelto::digest_from_certutil_output(output);
  check_found(output, digest);

  // Output with no digest line of its own, around the tool's usual digest
  // line: that line's digest is found, lower-cased.
  if (!digest) {
    const std::string framed = output + "\n" + written + "\r\n" + output;
    const auto found = zelto::digest_from_certutil_output(framed);
    FUZZ_CHECK(found == zelto::text::ascii_lower(written));
  }
  return 0;
}
