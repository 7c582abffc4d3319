// Breaking a text into rows and choosing the rows to draw, over a font of
// made-up widths.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/row_breaks.hpp"

namespace zelto {
namespace {

// A font whose advance for each character is what `width` says, so the cases
// can count widths in characters.
class WidthFont {
 public:
  explicit WidthFont(const std::function<float(char32_t)>& width) {
    font_.FontSize = 1.0f;
    font_.FallbackAdvanceX = width(U'\uFFFD');
    font_.IndexAdvanceX.resize(0x20000);
    for (int c = 0; c < font_.IndexAdvanceX.Size; ++c) {
      font_.IndexAdvanceX[c] = width(static_cast<char32_t>(c));
    }
  }
  const ImFont& get() const { return font_; }

 private:
  ImFont font_;
};

// Every character one pixel wide.
const ImFont& one_each() {
  static const WidthFont font([](char32_t) { return 1.0f; });
  return font.get();
}

std::vector<std::string> wrapped(const std::string& text, float width,
                                 const ImFont& font = one_each()) {
  std::vector<std::string> out;
  for (const TextRow& row : break_rows(text, width, font)) {
    EXPECT_LE(row.begin, row.end);
    EXPECT_LE(row.end, text.size());
    out.push_back(text.substr(row.begin, row.end - row.begin));
  }
  return out;
}

TEST(RowBreaks, BreaksLikeTheToolkitsWordWrapping) {
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"", 10, {""}},
      {"abc", 10, {"abc"}},
      {"abc", 0, {"abc"}},  // no wrapping at all
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
      // Blanks at a break are dropped, whatever their number.
      {"aaa    bbb", 5, {"aaa", "bbb"}},
      {"aaa\t \tbbb", 5, {"aaa", "bbb"}},
      // A word wider than a row is cut where it overflows.
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
      // A break may follow punctuation inside a word.
      {"one,two three", 6, {"one,", "two", "three"}},
      {"end.Start", 6, {"end.", "Start"}},
      {"well!Then", 6, {"well!", "Then"}},
      {"say\"so\"", 5, {"say\"", "so\""}},
      {"a-b-c-d-e-f", 4, {"a-b-", "c-d-", "e-f"}},
      // Line feeds end rows; blank lines stay; a last line feed adds nothing.
      {"a\nb", 10, {"a", "b"}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"a\n", 10, {"a"}},
      {"\n", 10, {""}},
      {"aaaa\nbb", 4, {"aaaa", "bb"}},
      {"ab\ncdef", 3, {"ab", "cde", "f"}},
      {"aa bb\ncccc", 3, {"aa", "bb", "ccc", "c"}},
      // A carriage return takes no room; it stays in its row.
      {"ab\r\ncd", 2, {"ab\r", "cd"}},
      // Narrower than one character: one character per row, the line feed
      // after a forced break swallowed.
      {"abc", 0.5f, {"a", "b", "c"}},
      {"a\nb", 0.5f, {"a", "b"}},
      // Multi-byte letters are one character. The ideographic space is a
      // blank between words, but only ASCII blanks are dropped at a break.
      {"ăâ\xE3\x80\x80"
       "đê",
       2,
       {"ăâ", "\xE3\x80\x80", "đê"}},
      {"Sửa lỗi đồng bộ", 7, {"Sửa lỗi", "đồng bộ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.width));
    EXPECT_EQ(wrapped(c.text, c.width), c.rows);
  }
}

TEST(RowBreaks, UsesTheWidthOfEachCharacter) {
  // Wide letters, narrow blanks: 2 + 0.5 + 2 fits in 7, with the next word no more.
  const WidthFont widths([](char32_t c) {
    return c == 'W' ? 2.0f : (c == ' ' ? 0.5f : (c == U'\U0001F600' ? 3.0f : 1.0f));
  });
  EXPECT_EQ(wrapped("WW ii ii", 7, widths.get()), (std::vector<std::string>{"WW ii", "ii"}));
  EXPECT_EQ(wrapped("WWW", 3, widths.get()), (std::vector<std::string>{"W", "W", "W"}));
  // A character beyond the first plane is measured as one, with its own width.
  EXPECT_EQ(wrapped("a\xF0\x9F\x98\x80"
                    "b",
                    4, widths.get()),
            (std::vector<std::string>{"a\xF0\x9F\x98\x80", "b"}));
  // The font's scale divides the width, as the toolkit's does.
  EXPECT_EQ(break_rows("aaa bbb", 12, one_each(), 2.0f).size(), 2u);
  EXPECT_EQ(break_rows("aaa bbb", 12, one_each(), 1.0f).size(), 1u);
}

TEST(RowBreaks, InvalidBytesNeverLeaveTheText) {
  const std::string text = "ab\xE1\x80 c\xFF\xFE d\xF0\x9F";
  for (float width : {0.5f, 1.0f, 2.0f, 3.0f, 100.0f}) {
    const std::vector<TextRow> rows = break_rows(text, width, one_each());
    ASSERT_FALSE(rows.empty());
    std::size_t previous_end = 0;
    for (const TextRow& row : rows) {
      EXPECT_GE(row.begin, previous_end);
      EXPECT_LE(row.begin, row.end);
      EXPECT_LE(row.end, text.size());
      previous_end = row.end;
    }
  }
}

TEST(RowBreaks, VisibleRowsAreThoseReachingIntoTheClipArea) {
  struct Case {
    std::size_t count;
    float top;
    float clip_top;
    float clip_bottom;
    RowRange expected;
  };
  // Rows 10 high.
  const std::vector<Case> cases = {
      {100, 0, 0, 35, {0, 4}},         {100, 0, 10, 30, {1, 3}},
      {100, 0, 15, 25, {1, 3}},        {100, -995, 0, 35, {99, 100}},  // scrolled to the end
      {100, -2000, 0, 35, {100, 100}},                                 // past it: nothing
      {100, 50, 0, 35, {0, 0}},                                        // below the area
      {100, 50, 0, 65, {0, 2}},        {0, 0, 0, 35, {0, 0}},
      {100, 0, 35, 35, {0, 0}},  // an empty area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " rows from " << c.top << " in " << c.clip_top
                                      << ".." << c.clip_bottom);
    EXPECT_EQ(visible_rows(c.count, 10.0f, c.top, c.clip_top, c.clip_bottom), c.expected);
  }
}

}  // namespace
}  // namespace zelto
