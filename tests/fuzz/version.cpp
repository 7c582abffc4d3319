// Version texts from the release's tag, the program's answer and the stored
// configuration: the lenient parse and the comparison.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <tuple>

#include "fuzz_check.hpp"
#include "installation/version.hpp"

namespace {

using zelto::ReleaseVersion;

auto as_tuple(const ReleaseVersion& v) {
  return std::tie(v.major, v.minor, v.patch);
}

// A number read from the text stands in it, in decimal, perhaps with leading
// zeros.
bool stands_in(std::uint64_t number, std::string_view text) {
  return number == 0 || text.find(std::to_string(number)) != std::string_view::npos;
}

void check_parse(std::string_view text) {
  const ReleaseVersion v = zelto::parse_version(text);
  FUZZ_CHECK(stands_in(v.major, text) && stands_in(v.minor, text) && stands_in(v.patch, text));
  // Blanks and any number of "v" before the bare form change nothing.
  const std::string bare = zelto::bare_version(text);
  FUZZ_CHECK(!bare.starts_with('v') && !bare.starts_with('V'));
  FUZZ_CHECK(text.find(bare) != std::string_view::npos);
  FUZZ_CHECK(zelto::parse_version(" \tvVv" + bare + "\n") == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string a = in.ConsumeRandomLengthString(64);
  const std::string b = in.ConsumeRandomLengthString(64);

  // Three numbers written out come back as they were, whatever label follows.
  const ReleaseVersion numbers{in.ConsumeIntegral<std::uint64_t>(),
                               in.ConsumeIntegral<std::uint64_t>(),
                               in.ConsumeIntegral<std::uint64_t>()};
  const std::string label = in.ConsumeRandomLengthString(16);
  const std::string written = "v" + std::to_string(numbers.major) + "." +
                              std::to_string(numbers.minor) + "." + std::to_string(numbers.patch);
  FUZZ_CHECK(zelto::parse_version(written) == numbers);
  FUZZ_CHECK(zelto::parse_version(written + "-" + label) == numbers);
  FUZZ_CHECK(zelto::parse_version(written + "+" + label) == numbers);

  const std::string c = in.ConsumeRemainingBytesAsString();
  check_parse(a);
  check_parse(b);
  check_parse(c);

  // The comparison is the order of (major, minor, patch): strict and total.
  const ReleaseVersion x = zelto::parse_version(a);
  const ReleaseVersion y = zelto::parse_version(b);
  const ReleaseVersion z = zelto::parse_version(c);
  for (const ReleaseVersion* p : {&x, &y, &z}) {
    for (const ReleaseVersion* q : {&x, &y, &z}) {
      FUZZ_CHECK(zelto::is_newer(*p, *q) == (as_tuple(*p) > as_tuple(*q)));
    }
  }
  FUZZ_CHECK(!zelto::is_newer(x, x));
  FUZZ_CHECK(!(zelto::is_newer(x, y) && zelto::is_newer(y, x)));
  if (zelto::is_newer(x, y) && zelto::is_newer(y, z)) FUZZ_CHECK(zelto::is_newer(x, z));
  // A version that cannot be read is never newer.
  FUZZ_CHECK(!zelto::is_newer(ReleaseVersion{}, x));
  return 0;
}
