/*
 * Splits a text into the rows the GUI toolkit's wrapped label would draw, so that a caller can lay
 * out and draw only the rows in view. break_rows asks the font for each row's word-wrap position
 * and copies the toolkit's rules for line feeds and blanks at a break. visible_rows turns a clip
 * span into a half-open range of row indices.
 */
#include "ui/row_breaks.hpp"

#include <imgui.h>

#include "common/text.hpp"

namespace zelto {

namespace {

// Marks that no wrap position has been computed yet for the current row.
constexpr std::size_t none = static_cast<std::size_t>(-1);

struct Char {
  char32_t code;
  std::size_t next;
};

// An ASCII byte is its own code point. Any other byte goes to the UTF-8 decoder, whose length
// gives the position of the next character.
Char char_at(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return {byte, pos + 1};
  const text::DecodedChar decoded = text::decode_char(text.substr(pos));
  return {decoded.code_point, pos + decoded.length};
}

float row_width(std::string_view text, TextRow row, const ImFont& font) {
  float width = 0.0f;
  for (std::size_t s = row.begin; s < row.end;) {
    const Char c = char_at(text, s);
    // A carriage return adds no width.
    if (c.code != '\r') {
      // Code points that ImWchar cannot hold are measured as the toolkit's invalid character.
      const auto code = c.code > IM_UNICODE_CODEPOINT_MAX ? IM_UNICODE_CODEPOINT_INVALID : c.code;
      width += font.GetCharAdvance(static_cast<ImWchar>(code));
    }
    s = c.next;
  }
  return width;
}

}  // namespace

std::vector<TextRow> break_rows(std::string_view text, float wrap_width, const ImFont& font,
                                float scale) {
  std::vector<TextRow> rows;
  const bool wrapping = wrap_width > 0.0f;
  std::size_t row_begin = 0;
  std::size_t eol = none;
  std::size_t s = 0;
  while (s < text.size()) {
    if (wrapping) {
      if (eol == none) {
        const char* const begin = text.data();
        // The wrap position is computed once per row, from the row's first unconsumed byte, and
        // kept until `s` reaches it.
        eol = static_cast<std::size_t>(
            font.CalcWordWrapPositionA(scale, begin + s, begin + text.size(), wrap_width) - begin);
        // Too narrow for anything: one character per row.
        if (eol == s) ++eol;
      }
      if (s >= eol) {
        rows.push_back({row_begin, s});
        eol = none;
        // After a wrap break, spaces and tabs are skipped, then at most one line feed that follows
        // them.
        while (s < text.size()) {
          const char c = text[s];
          if (c == ' ' || c == '\t') {
            ++s;
          } else {
            if (c == '\n') ++s;
            break;
          }
        }
        row_begin = s;
        continue;
      }
    }
    const Char c = char_at(text, s);
    // A line feed ends the row; its byte belongs to neither row.
    if (c.code == '\n') {
      rows.push_back({row_begin, s});
      row_begin = c.next;
    }
    s = c.next;
  }
  // A last row with nothing of any width takes no line, unless it is the only one.
  const TextRow last{row_begin, text.size()};
  // For example, "a\n" gives the row [0,1) and a zero-width last row [2,2), which is dropped. An
  // empty text still yields its one row, [0,0).
  if (rows.empty() || row_width(text, last, font) > 0.0f) rows.push_back(last);
  return rows;
}

RowRange visible_rows(std::size_t count, float line_height, float top, float clip_top,
                      float clip_bottom) {
  // The negated comparisons also reject NaN, giving an empty range.
  if (count == 0 || !(line_height > 0.0f) || !(clip_bottom > clip_top)) return {};
  const auto row_at = [&](float y, bool round_up) -> std::size_t {
    // This is the fractional row index of y, clamped to 0..count. The top edge rounds down and the
    // bottom edge rounds up, so a partly visible row is included. With line height 10, top 0 and
    // clip 15..35, the range is 1..4.
    const float rows = (y - top) / line_height;
    if (!(rows > 0.0f)) return 0;
    if (rows >= static_cast<float>(count)) return count;
    const auto whole = static_cast<std::size_t>(rows);
    return round_up && static_cast<float>(whole) < rows ? whole + 1 : whole;
  };
  const std::size_t first = row_at(clip_top, false);
  const std::size_t last = row_at(clip_bottom, true);
  // The range is never inverted, even when the clip span lies outside the rows.
  return {first, last > first ? last : first};
}

}  // namespace zelto
