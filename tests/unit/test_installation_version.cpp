/*
 * Checks three version helpers. parse_version turns text into a three-part ReleaseVersion,
 * bare_version trims text and removes leading v letters, and is_newer compares two parsed
 * versions. The parse table shows that any part it cannot read becomes zero instead of making the
 * parse fail. Each row is checked on its own, and a failure prints the input text.
 */
#include <gtest/gtest.h>

#include <string>

#include "installation/version.hpp"

namespace zelto {
namespace {

// One row of the parse table: the input text and the three numbers it must give.
struct ParseCase {
  std::string text;
  ReleaseVersion expected;
};

TEST(ParseVersion, ReadsLenientlyAndCountsWhatItCannotReadAsZero) {
  // Worked rows: a part too large for 64 bits becomes 0 while the other parts survive, so 2^64
  // parses as 0.0.1 but 2^64-1 is kept. A suffix after a hyphen or plus is dropped before
  // splitting, so 1.2-rc1.9 gives 1.2.0. A fourth part is ignored. A leading sign makes the whole
  // text unreadable.
  const ParseCase cases[] = {
      {"v1.2.3", {1, 2, 3}},
      {" V1.2.3 ", {1, 2, 3}},
      {"vv1.2.3", {1, 2, 3}},
      {"1.2", {1, 2, 0}},
      {"7", {7, 0, 0}},
      {"", {0, 0, 0}},
      {"1.2.3-beta.4", {1, 2, 3}},
      {"1.2.3+build.9", {1, 2, 3}},
      {"1.2-rc1.9", {1, 2, 0}},
      {"release-2025", {0, 0, 0}},
      {"1..3", {1, 0, 3}},
      {"1.x.3", {1, 0, 3}},
      {"1. 2.3", {1, 0, 3}},
      {"01.002.0003", {1, 2, 3}},
      {"2.0.0.1", {2, 0, 0}},
      {"99999999999999999999.4.5", {0, 4, 5}},
      {"18446744073709551615.0.1", {18446744073709551615ull, 0, 1}},
      {"18446744073709551616.0.1", {0, 0, 1}},
      {"\xE2\x80\x83v3.1.4\xE3\x80\x80", {3, 1, 4}},  // em space, ideographic space
      {"+1.2.3", {0, 0, 0}},
      {"1.2.3\xEF\xBC\x91", {1, 2, 0}},  // a full-width digit is no digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_version(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

// Only leading v or V letters go, so a v later in the text, as in 1.0.0-v2, is kept. Text made
// only of v letters or only of whitespace becomes empty.
TEST(BareVersion, TrimsThenStripsEveryLeadingV) {
  EXPECT_EQ(bare_version("  vV1.0.0\t\n"), "1.0.0");
  EXPECT_EQ(bare_version("1.0.0-v2"), "1.0.0-v2");
  EXPECT_EQ(bare_version("v 1.0"), " 1.0");  // whitespace goes first, only at the ends
  EXPECT_EQ(bare_version("vvVv"), "");
  EXPECT_EQ(bare_version(" \t "), "");
  EXPECT_EQ(bare_version(""), "");
}

// The comparison is numeric, so 0.10.0 beats 0.9.9 and 1.1.10 beats 1.1.2. Suffixes are dropped by
// the parser, so 1.0.0-rc1 and 1.0.0 are equal and neither is newer. An empty or unreadable
// reference parses as 0.0.0, which 0.0.1 beats but garbage does not.
TEST(IsNewer, ComparesMajorMinorPatchNumerically) {
  struct Case {
    std::string candidate;
    std::string reference;
    bool newer;
  };
  const Case cases[] = {
      {"0.10.0", "0.9.9", true},     {"0.9.9", "0.10.0", false},    {"1.0.0", "1.0.0", false},
      {"1.0.0-rc1", "1.0.0", false}, {"1.0.0", "1.0.0-rc1", false}, {"v0.2.4", "0.2.3", true},
      {"2.0.0", "1.99.99", true},    {"1.2.0", "1.1.99", true},     {"1.1.2", "1.1.10", false},
      {"garbage", "", false},        {"v0.0.1", "", true},          {"0.2.3", "0.2.4", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_newer(parse_version(c.candidate), parse_version(c.reference)), c.newer)
        << c.candidate << " vs " << c.reference;
  }
}

}  // namespace
}  // namespace zelto
