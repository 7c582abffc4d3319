/*
 * Tests the UTF-8 and text helpers in zelto::text: lossy decoding, trimming of Unicode white
 * space, the first word, line splitting and ASCII-only case handling. Many inputs hold bytes that
 * are not valid UTF-8, so each test also fixes how a helper treats them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.hpp"

namespace zelto::text {
namespace {

// The three UTF-8 bytes of U+FFFD, the replacement character.
const std::string kFffd = "\xEF\xBF\xBD";

// For "\xE2\x82z", E2 82 is a valid start of a three-byte sequence cut short by 'z', so it forms
// one subpart and one U+FFFD; in "\xE0\x80\xAF", 80 cannot follow E0, so each byte is its own
// subpart and three replacements appear.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartWithOneReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"C\xC3\xA0i \xC4\x91\xE1\xBA\xB7t", "C\xC3\xA0i \xC4\x91\xE1\xBA\xB7t"},  // "Cài đặt"
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                  // U+1F600
      {"a\xFFz", "a" + kFffd + "z"},                                             // never valid
      {"\x80\xBF", kFffd + kFffd},                          // lone continuations
      {"\xC0\xAF", kFffd + kFffd},                          // overlong lead
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // overlong 3-byte
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xE2\x82z", kFffd + "z"},                           // truncated 3-byte: one subpart
      {"\xF0\x9F\x98", kFffd},                              // truncated at the end
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", kFffd + "\xF0\x9F\x98\x80"},
      {"\xC3", kFffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_utf8_lossy(c.bytes), c.expected) << "input: " << c.bytes;
    // An input is valid exactly when lossy decoding leaves it unchanged, so the same table checks
    // is_valid_utf8.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected) << "input: " << c.bytes;
  }
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  // NBSP, ideographic space, line separator, NEL, em space, tab, CR, LF.
  const std::string spaces = "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8\xC2\x85\xE2\x80\x83\t\r\n ";
  EXPECT_EQ(trim(spaces + "v1.2 \xC2\xA0 beta" + spaces), "v1.2 \xC2\xA0 beta");
  EXPECT_EQ(trim(spaces), "");
  EXPECT_EQ(trim(""), "");
  // Not White_Space: zero-width space, BOM and invalid bytes stay.
  EXPECT_EQ(trim(" \xE2\x80\x8Bx\xEF\xBB\xBF "), "\xE2\x80\x8Bx\xEF\xBB\xBF");
  // The invalid byte FF is not white space, so only the trailing blank goes.
  EXPECT_EQ(trim("\xFF "), "\xFF");
  // The length is in bytes: U+3000, the ideographic space, takes three bytes in UTF-8.
  EXPECT_EQ(white_space_length("\xE3\x80\x80x"), 3u);
  EXPECT_EQ(white_space_length("x "), 0u);
}

TEST(FirstWord, IsTheFirstRunWithoutWhiteSpace) {
  EXPECT_EQ(first_word("zelto 1.4.0 (build 7)\n"), "zelto");
  EXPECT_EQ(first_word("\xE2\x80\x83 \tv1.4.0\xC2\xA0(note)"), "v1.4.0");
  EXPECT_EQ(first_word("  \r\n"), "");
  EXPECT_EQ(first_word(""), "");
}

TEST(SplitLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a"}));
  // Only the final line feed ends without starting a line, so "a\n\n" keeps one empty line.
  EXPECT_EQ(split_lines("a\n\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_lines("\n\nb"), (Lines{"", "", "b"}));
  // A lone CR inside a line stays; only a CR directly before LF is dropped.
  EXPECT_EQ(split_lines("x\ry\r\n"), (Lines{"x\ry"}));
  EXPECT_EQ(split_lines(""), Lines{});
}

TEST(AsciiCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("Zelto-Windows-X64.ZIP \xC3\x80"), "zelto-windows-x64.zip \xC3\x80");
  EXPECT_TRUE(equals_ignore_ascii_case("SHA256SUMS.txt", "sha256sums.TXT"));
  // Only ASCII letters are folded, so À and à, which differ beyond ASCII, stay unequal.
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x80", "\xC3\xA0"));  // À and à differ
  EXPECT_FALSE(equals_ignore_ascii_case("abc", "abcd"));
  EXPECT_TRUE(contains("zelto-win64.zip", "win64"));
  EXPECT_FALSE(contains("zelto.zip", "win64"));
  EXPECT_TRUE(starts_with("v1.0", "v"));
  EXPECT_TRUE(ends_with("setup.exe", ".exe"));
}

}  // namespace
}  // namespace zelto::text
