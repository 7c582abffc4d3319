#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace zelto {

// One row of wrapped text: the bytes [begin, end) of the text, drawn on a line
// of their own. The line feed or the blanks at a break belong to no row.
struct TextRow {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const TextRow&) const = default;
};

// Width in pixels of one character (code point) as the font advances it.
using CharWidth = std::function<float(char32_t)>;

// The rows in which the GUI toolkit's word wrapping draws `text` at
// `wrap_width` pixels (no wrapping when it is not positive): a line feed ends
// a row; a row breaks before the word that would overflow it, or after . , ; !
// ? or a double quote, and cuts a word wider than a whole row anywhere; blanks
// at a break, and one line feed right after them, are skipped. An empty text
// and a text ending in a line feed give no empty row at the end, except that
// an empty text is one empty row.
//
// Drawing each row on its own line, one line height apart, puts every glyph
// where the toolkit's own wrapped label would, so only the visible rows need
// to be drawn.
std::vector<TextRow> wrap_text(std::string_view text, float wrap_width,
                               const CharWidth& char_width);

// Rows [first, last) of a text whose row i spans top + i * line_height to
// top + (i + 1) * line_height: the ones that reach into clip_top..clip_bottom.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
  bool operator==(const RowRange&) const = default;
};
RowRange visible_rows(std::size_t count, float line_height, float top, float clip_top,
                      float clip_bottom);

}  // namespace zelto
