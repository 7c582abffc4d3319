#include "ui/release_notes_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/fonts.hpp"
#include "ui/release_notes.hpp"
#include "ui/theme.hpp"

namespace zelto {

namespace {

void space_y(float pixels) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pixels);
}

// Scrolls the current window (the notes' scroll area, with the notes' font
// pushed): a line is one line of text, a page the visible height less a line,
// so that one line stays in view.
void scroll_notes(NotesScroll scroll) {
  const float line = ImGui::GetTextLineHeightWithSpacing();
  const float page = std::max(ImGui::GetWindowHeight() - line, line);
  const float now = ImGui::GetScrollY();
  switch (scroll) {
    case NotesScroll::none:
      return;
    case NotesScroll::line_up:
      ImGui::SetScrollY(now - line);
      break;
    case NotesScroll::line_down:
      ImGui::SetScrollY(now + line);
      break;
    case NotesScroll::page_up:
      ImGui::SetScrollY(now - page);
      break;
    case NotesScroll::page_down:
      ImGui::SetScrollY(now + page);
      break;
    case NotesScroll::top:
      ImGui::SetScrollY(0.0f);
      break;
    case NotesScroll::bottom:
      ImGui::SetScrollY(ImGui::GetScrollMaxY());
      break;
  }
}

}  // namespace

WrappedText& ReleaseNotesView::notes_for(const std::optional<GitHubRelease>& release) {
  // Compared in place: copying a body of up to 125,000 characters every
  // frame only to compare it would cost more than drawing the notes.
  const bool same =
      cleaned_ && source_.has_value() == release.has_value() &&
      (!release || (source_->tag_name == release->tag_name && source_->body == release->body));
  if (!same) {
    notes_ = WrappedText(notes_text(release));
    source_.reset();
    if (release) source_ = Source{release->tag_name, release->body};
    cleaned_ = true;
  }
  return notes_;
}

NotesItems ReleaseNotesView::draw(const std::optional<GitHubRelease>& release, float height,
                                  const Fonts& fonts, float scale, NotesScroll scroll) {
  NotesItems items;
  ImFont* heading_font = fonts.get(14.0f);
  ImFont* date_font = fonts.get(12.0f);
  ImFont* notes_font = fonts.get(13.5f);

  // Heading row; the date is right-aligned and centred on the heading's line.
  const float row_top = ImGui::GetCursorPosY();
  ImGui::PushFont(heading_font);
  const float heading_height = ImGui::GetTextLineHeight();
  ImGui::TextColored(rgb(247, 175, 65), "%s", notes_heading);
  items.heading = ItemRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  ImGui::PopFont();
  if (release && !release->published_at.empty()) {
    const std::string date = release_date_text(release->published_at);
    ImGui::PushFont(date_font);
    const ImVec2 size = ImGui::CalcTextSize(date.c_str());
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - size.x);
    ImGui::SetCursorPosY(row_top + (heading_height - size.y) * 0.5f);
    ImGui::TextColored(rgb(135, 135, 135), "%s", date.c_str());
    items.date = ItemRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    ImGui::PopFont();
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(),
                                  row_top + heading_height + ImGui::GetStyle().ItemSpacing.y));
  }

  space_y(8.0f * scale);
  ImGui::Separator();
  space_y(6.0f * scale);

  // The scroll area is as tall as its text, up to a limit; beyond that the
  // text scrolls vertically and keeps wrapping at the area's width.
  WrappedText& text = notes_for(release);
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::PushFont(notes_font);
  const float text_height = text.height(width);
  ImGui::PopFont();
  const float limit = std::max(height - 92.0f * scale, 80.0f * scale);
  const float area_height = std::min(limit, text_height);

  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
  ImGui::BeginChild("notes_scroll", ImVec2(width, area_height), false, ImGuiWindowFlags_None);
  ImGui::PushFont(notes_font);
  scroll_notes(scroll);
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(220, 220, 220));
  text.draw();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::EndChild();
  items.text = ItemRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  return items;
}

}  // namespace zelto
