/*
 * Caches the wrapped rows of text_ for each font, font size and wrap width, most recent first. It
 * draws only the rows inside the clip rectangle while reserving the full text's height as one
 * item. height() and draw() share rows(), so the same font must be current for both.
 */
#include "ui/wrapped_text.hpp"

#include <imgui.h>

#include <algorithm>

namespace zelto {

namespace {

// Two entries let two wrap widths alternate without rebuilding either layout.
constexpr std::size_t kept_layouts = 2;

}  // namespace

const std::vector<TextRow>& WrappedText::rows(float wrap_width) {
  const ImFont* font = ImGui::GetFont();
  const float font_size = ImGui::GetFontSize();
  for (auto it = layouts_.begin(); it != layouts_.end(); ++it) {
    if (it->font == font && it->font_size == font_size && it->wrap_width == wrap_width) {
      // The rotation moves the match to the front and keeps the others in order, so the least
      // recently used layout sits at the back and is evicted first.
      std::rotate(layouts_.begin(), it, it + 1);
      return layouts_.front().rows;
    }
  }

  // This is the ratio of the current size to the font's own size; for example, 26 over 13 gives 2.
  const float scale = font_size / font->FontSize;
  Layout layout{font, font_size, wrap_width, break_rows(text_, wrap_width, *font, scale)};
  // Evicting before inserting keeps at most kept_layouts entries.
  if (layouts_.size() == kept_layouts) layouts_.pop_back();
  layouts_.insert(layouts_.begin(), std::move(layout));
  return layouts_.front().rows;
}

float WrappedText::height(float wrap_width) {
  return static_cast<float>(rows(wrap_width).size()) * ImGui::GetTextLineHeight();
}

void WrappedText::draw() {
  // The toolkit wraps a label at the work area's right edge, at least 1 wide.
  const float wrap_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const std::vector<TextRow>& all = rows(wrap_width);
  const float line_height = ImGui::GetTextLineHeight();
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  // One item for the whole label, as the toolkit's own takes: the scroll
  // range is that of the full text.
  ImGui::Dummy(ImVec2(wrap_width, static_cast<float>(all.size()) * line_height));

  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  // Both the origin and the clip edges are screen coordinates, so visible_rows compares them
  // directly.
  const RowRange shown = visible_rows(all.size(), line_height, origin.y,
                                      draw_list->GetClipRectMin().y, draw_list->GetClipRectMax().y);
  ImFont* font = ImGui::GetFont();
  const float font_size = ImGui::GetFontSize();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  for (std::size_t i = shown.first; i < shown.last; ++i) {
    // Each row is a byte range of text_; line feeds and break blanks lie outside every row.
    const char* begin = text_.data() + all[i].begin;
    const char* end = text_.data() + all[i].end;
    const ImVec2 pos(origin.x, origin.y + static_cast<float>(i) * line_height);
    draw_list->AddText(font, font_size, pos, colour, begin, end);
  }
}

}  // namespace zelto
