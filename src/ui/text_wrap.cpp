#include "ui/text_wrap.hpp"

#include "common/text.hpp"

namespace zelto {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

struct Char {
  char32_t code;
  std::size_t next;
};

Char char_at(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return {byte, pos + 1};
  const text::DecodedChar decoded = text::decode_char(text.substr(pos));
  return {decoded.code_point, pos + decoded.length};
}

bool is_blank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}

bool allows_break_after(char32_t c) {
  return c == '.' || c == ',' || c == ';' || c == '!' || c == '?' || c == '"';
}

// Where the row starting at `start` must end: the first byte that does not
// fit. Runs on past line feeds (the widths start again after each), exactly
// as the toolkit does, since the caller keeps this end across them.
std::size_t wrap_position(std::string_view text, std::size_t start, float wrap_width,
                          const CharWidth& char_width) {
  float line_width = 0.0f;
  float word_width = 0.0f;
  float blank_width = 0.0f;
  std::size_t word_end = start;
  std::size_t prev_word_end = none;
  bool inside_word = true;

  std::size_t s = start;
  while (s < text.size()) {
    const Char c = char_at(text, s);
    if (c.code == 0) break;
    if (c.code == '\n') {
      line_width = word_width = blank_width = 0.0f;
      inside_word = true;
      s = c.next;
      continue;
    }
    if (c.code == '\r') {
      s = c.next;
      continue;
    }

    const float width = char_width(c.code);
    if (is_blank(c.code)) {
      if (inside_word) {
        line_width += blank_width;
        blank_width = 0.0f;
        word_end = s;
      }
      blank_width += width;
      inside_word = false;
    } else {
      word_width += width;
      if (inside_word) {
        word_end = c.next;
      } else {
        prev_word_end = word_end;
        line_width += word_width + blank_width;
        word_width = blank_width = 0.0f;
      }
      inside_word = !allows_break_after(c.code);
    }

    // Blanks at the end of a row are not counted: they are skipped.
    if (line_width + word_width > wrap_width) {
      // A word wider than a whole row is cut where it overflows.
      if (word_width < wrap_width) s = prev_word_end != none ? prev_word_end : word_end;
      break;
    }
    s = c.next;
  }
  return s;
}

float row_width(std::string_view text, TextRow row, const CharWidth& char_width) {
  float width = 0.0f;
  for (std::size_t s = row.begin; s < row.end;) {
    const Char c = char_at(text, s);
    if (c.code != '\r') width += char_width(c.code);
    s = c.next;
  }
  return width;
}

}  // namespace

std::vector<TextRow> wrap_text(std::string_view text, float wrap_width,
                               const CharWidth& char_width) {
  std::vector<TextRow> rows;
  const bool wrapping = wrap_width > 0.0f;
  std::size_t row_begin = 0;
  std::size_t eol = none;
  std::size_t s = 0;
  while (s < text.size()) {
    if (wrapping) {
      if (eol == none) {
        eol = wrap_position(text, s, wrap_width, char_width);
        // Too narrow for anything: one character per row.
        if (eol == s) ++eol;
      }
      if (s >= eol) {
        rows.push_back({row_begin, s});
        eol = none;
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
    if (c.code == '\n') {
      rows.push_back({row_begin, s});
      row_begin = c.next;
    }
    s = c.next;
  }
  // A last row with nothing of any width takes no line, unless it is the only one.
  const TextRow last{row_begin, text.size()};
  if (rows.empty() || row_width(text, last, char_width) > 0.0f) rows.push_back(last);
  return rows;
}

RowRange visible_rows(std::size_t count, float line_height, float top, float clip_top,
                      float clip_bottom) {
  if (count == 0 || !(line_height > 0.0f) || !(clip_bottom > clip_top)) return {};
  const auto row_at = [&](float y, bool round_up) -> std::size_t {
    const float rows = (y - top) / line_height;
    if (!(rows > 0.0f)) return 0;
    if (rows >= static_cast<float>(count)) return count;
    const auto whole = static_cast<std::size_t>(rows);
    return round_up && static_cast<float>(whole) < rows ? whole + 1 : whole;
  };
  const std::size_t first = row_at(clip_top, false);
  const std::size_t last = row_at(clip_bottom, true);
  return {first, last > first ? last : first};
}

}  // namespace zelto
