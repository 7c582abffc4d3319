// Opening faces of font files, damaged ones among them: what the bounds
// checks of font_file_check refuse never reaches the rasteriser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_fonts.hpp"
#include "ui/font_face.hpp"

namespace zelto {
namespace {

using testing::random_bytes;

TEST(FontFace, DamagedFilesAreRefused) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::string table_past_end = *dejavu;
  // The table directory follows the 12-byte header. In each 16-byte record the offset comes after
  // the 4-byte tag and the 4-byte checksum, so byte 20 is the high byte of the first table's
  // offset. Writing 0x7F there makes that offset at least 0x7F000000.
  table_past_end[12 + 8] = '\x7F';  // first table's offset far beyond the file

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"text", "This is not a font, only a text file named segoeui.ttf.\r\n"},
      {"random bytes", random_bytes(64 * 1024)},
      {"random bytes behind a TrueType tag", random_bytes(64 * 1024, std::string("\0\1\0\0", 4))},
      {"random bytes behind a collection tag", random_bytes(4096, "ttcf")},
      {"only the header", dejavu->substr(0, 12)},
      {"truncated in the table directory", dejavu->substr(0, 100)},
      {"truncated in the tables", dejavu->substr(0, 5000)},
      {"half", dejavu->substr(0, dejavu->size() / 2)},
      {"one byte short", dejavu->substr(0, dejavu->size() - 1)},
      {"a table beyond the end", table_past_end},
      {"empty", ""},
  };
  // Each damaged case must fail the usability check and must also yield no glyphs, so
  // glyphs_in_font has to refuse the same input.
  for (const Case& c : cases) {
    EXPECT_FALSE(is_usable_font(c.bytes)) << c.what;
    EXPECT_TRUE(glyphs_in_font(c.bytes, 0, {U'A'}).empty()) << c.what;
  }
  EXPECT_TRUE(is_usable_font(*dejavu));
  EXPECT_FALSE(is_usable_font(*dejavu, 1)) << "a single font has no second face";
  // Only the characters the face has come back, in the order they were asked for; DejaVu has no 中.
  EXPECT_EQ(glyphs_in_font(*dejavu, 0, {U'A', U'ệ', U'€', U'中'}),
            (std::vector<char32_t>{U'A', U'ệ', U'€'}));
}

TEST(FontFace, CollectionsByFace) {
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!cjk) GTEST_SKIP() << "Noto Sans CJK is not installed";
  EXPECT_TRUE(is_usable_font(*cjk, 0));
  // A face index past the collection's faces is refused, and so is face 0 of a collection cut in
  // half.
  EXPECT_FALSE(is_usable_font(*cjk, 1000));
  EXPECT_FALSE(is_usable_font(cjk->substr(0, cjk->size() / 2), 0));
  EXPECT_EQ(glyphs_in_font(*cjk, 0, {U'中', U'한', U'あ'}),
            (std::vector<char32_t>{U'中', U'한', U'あ'}));
}

}  // namespace
}  // namespace zelto
