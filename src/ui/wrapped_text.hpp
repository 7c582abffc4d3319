#pragma once

#include <string>
#include <vector>

#include "ui/row_breaks.hpp"

struct ImFont;

namespace zelto {

// A label of any length that wraps at the width available to it, as the GUI
// toolkit's wrapped text does, but cheaply: the text is wrapped into rows
// once for each font and width, and a frame submits only the rows that can be
// seen. Rows are placed one line height apart and the label takes the same
// room as the toolkit's own, so the scroll range and the look stay the same.
class WrappedText {
 public:
  explicit WrappedText(std::string text = {}) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }

  // Height of the text in the current font wrapped at `wrap_width` pixels.
  float height(float wrap_width);

  // Draws the text at the cursor in the current font and text colour,
  // wrapping at the right edge of the current window's work area.
  void draw();

  // The rows of the text in the current font at `wrap_width` pixels.
  const std::vector<TextRow>& rows(float wrap_width);

  // Drops every wrapping: the fonts were built again.
  void forget_layouts() { layouts_.clear(); }

 private:
  struct Layout {
    const ImFont* font;
    float font_size;
    float wrap_width;
    std::vector<TextRow> rows;
  };

  std::string text_;
  // The latest wrappings, newest first: the notes are measured at the frame's
  // width and drawn beside a scroll bar, so two widths are in use at a time.
  std::vector<Layout> layouts_;
};

}  // namespace zelto
