#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct ImFont;

namespace zelto {

// One row of wrapped text: the bytes [begin, end) of the text, drawn on a line
// of their own. The line feed or the blanks at a break belong to no row.
struct TextRow {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const TextRow&) const = default;
};

// The rows in which the GUI toolkit's wrapped label draws `text` in `font`
// at `scale` times its size, `wrap_width` pixels wide (no wrapping when it is
// not positive). Where a row ends is the toolkit's own word-wrap position; the
// rest follows its drawing loop: a line feed ends a row, blanks at a break and
// one line feed right after them are skipped, and a row too narrow for one
// character still takes one. An empty text and a text ending in a line feed
// give no empty row at the end, except that an empty text is one empty row.
//
// Drawing each row on its own line, one line height apart, puts every glyph
// where the toolkit's own wrapped label would, so only the visible rows need
// to be drawn.
std::vector<TextRow> break_rows(std::string_view text, float wrap_width, const ImFont& font,
                                float scale = 1.0f);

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
