#include "ui/update_screen.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/fonts.hpp"
#include "ui/release_notes_view.hpp"
#include "ui/screen_model.hpp"
#include "ui/theme.hpp"

namespace zelto {

namespace {

constexpr float logo_size_pt = 54.0f;
constexpr float button_height_pt = 42.0f;

ImVec4 to_color(Rgb c) {
  return rgb(c.r, c.g, c.b);
}

// A slightly lighter (or darker) shade for the hovered and pressed looks of a
// button with a fixed fill.
ImVec4 shade(ImVec4 c, float amount) {
  auto channel = [amount](float v) { return std::clamp(v + amount, 0.0f, 1.0f); };
  return ImVec4(channel(c.x), channel(c.y), channel(c.z), c.w);
}

void space_y(float pixels) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pixels);
}

ItemRect last_item_rect() {
  return ItemRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

struct ButtonStyle {
  ImFont* font;
  ImVec4 text;
  ImVec4 fill;
  // A border of its own; without one the button keeps the scheme's border,
  // which the dark scheme leaves out.
  struct Border {
    ImVec4 color;
    float width;  // pixels
  };
  std::optional<Border> border;
  // Disabled, the toolkit dims the whole button; with this the fill stays
  // exactly as given and only the label shows the disabled look.
  bool keep_fill_when_disabled = false;
};

// The keyboard focus: a ring just outside the item, in the scheme's
// navigation colour, following the item's rounding (`rounding`, in pixels).
void draw_focus_frame(const ItemRect& rect, float rounding, float scale) {
  const float gap = 2.0f * scale;
  ImGui::GetWindowDrawList()->AddRect(
      ImVec2(rect.min.x - gap, rect.min.y - gap), ImVec2(rect.max.x + gap, rect.max.y + gap),
      ImGui::GetColorU32(ImGuiCol_NavHighlight), rounding + gap, 0, 2.0f * scale);
}

// One button of the row: a box of exactly `width` x `height` pixels, filled,
// rounded, label centred. Returns the click (never reported when disabled).
// A disabled button never shows the focus frame: it cannot be pressed.
bool row_button(const char* label, const ButtonStyle& look, ImVec2 size, bool enabled,
                bool focus_frame, float scale, const char* hover_text,
                std::optional<ItemRect>& rect) {
  ImGui::PushFont(look.font);
  ImGui::BeginDisabled(!enabled);
  ImVec4 fill = look.fill;
  // The toolkit multiplies every colour's alpha by the dimmed style alpha;
  // dividing first leaves the fill opaque (the result is clamped to 1).
  if (!enabled && look.keep_fill_when_disabled) fill.w /= ImGui::GetStyle().Alpha;
  ImGui::PushStyleColor(ImGuiCol_Text, look.text);
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, shade(fill, 0.06f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, shade(fill, -0.06f));
  if (look.border) {
    ImGui::PushStyleColor(ImGuiCol_Border, look.border->color);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, look.border->width);
  }
  const bool clicked = ImGui::Button(label, size);
  ImGui::PopStyleColor(look.border ? 5 : 4);
  if (look.border) ImGui::PopStyleVar();
  ImGui::EndDisabled();
  rect = last_item_rect();
  if (focus_frame && enabled) draw_focus_frame(*rect, ImGui::GetStyle().FrameRounding, scale);
  if (enabled && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hover_text);
  ImGui::PopFont();
  return clicked && enabled;
}

void draw_header(const ScreenState& state, const Fonts& fonts, float scale, ScreenItems& items) {
  const HeaderText header =
      header_text(state.program_installed, state.installed_version, *state.release);
  const ImGuiStyle& style = ImGui::GetStyle();

  ImFont* title_font = fonts.get(20.0f);
  ImFont* line_font = fonts.get(13.5f);
  ImFont* new_font = fonts.get(14.0f);

  // Height of the text column, to centre the logo and the column on each other.
  const float row_height =
      header.latest_line ? line_font->FontSize : std::max(line_font->FontSize, new_font->FontSize);
  const float column_height =
      title_font->FontSize + style.ItemSpacing.y + 4.0f * scale + row_height;
  const float logo_size = logo_size_pt * scale;
  const float header_height = state.logo ? std::max(logo_size, column_height) : column_height;
  const float top = ImGui::GetCursorPosY();

  if (state.logo) {
    ImGui::SetCursorPosY(top + (header_height - logo_size) * 0.5f);
    ImGui::Image(static_cast<ImTextureID>(*state.logo), ImVec2(logo_size, logo_size));
    ImGui::SameLine(0.0f, 12.0f * scale);
  }
  ImGui::SetCursorPosY(top + (header_height - column_height) * 0.5f);
  ImGui::BeginGroup();
  ImGui::PushFont(title_font);
  ImGui::TextColored(rgb(255, 255, 255), "%s", header.title.c_str());
  items.title = last_item_rect();
  ImGui::PopFont();
  space_y(4.0f * scale);
  if (header.latest_line) {
    ImGui::PushFont(line_font);
    ImGui::TextColored(rgb(247, 165, 55), "%s", header.latest_line->c_str());
    items.latest_line = last_item_rect();
    ImGui::PopFont();
  } else {
    const float row_top = ImGui::GetCursorPosY();
    auto centred_label = [&](ImFont* font, ImVec4 color, const std::string& text, bool first) {
      if (!first) ImGui::SameLine();
      ImGui::SetCursorPosY(row_top + (row_height - font->FontSize) * 0.5f);
      ImGui::PushFont(font);
      ImGui::TextColored(color, "%s", text.c_str());
      ImGui::PopFont();
      return last_item_rect();
    };
    items.current_version =
        centred_label(line_font, rgb(175, 175, 175), *header.current_version, true);
    centred_label(line_font, rgb(140, 140, 140), "  \xE2\x86\x92  ", false);
    items.new_version = centred_label(new_font, rgb(247, 165, 55), *header.new_version, false);
  }
  ImGui::EndGroup();
  // The row ends below the taller of logo and column. The toolkit would
  // measure the column from where centring moved it down, so the line below
  // is placed here, with the toolkit's usual gap.
  ImGui::SetCursorPosY(top + header_height + style.ItemSpacing.y);
}

void draw_status(const ScreenState& state, const Fonts& fonts, StatusBlock block, float scale,
                 ScreenItems& items) {
  if (block == StatusBlock::progress) {
    ImGui::PushFont(fonts.get(13.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(247, 175, 65));
    ImGui::TextWrapped("%s", state.status.c_str());
    items.status_text = last_item_rect();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    space_y(4.0f * scale);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, rgb(247, 147, 30));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, colors::deepest_background);
    // The full width: a negative width would leave that many pixels free.
    ImGui::ProgressBar(std::clamp(state.progress, 0.0f, 1.0f),
                       ImVec2(ImGui::GetContentRegionAvail().x, 8.0f * scale), "");
    items.progress_bar = last_item_rect();
    ImGui::PopStyleColor(2);
    space_y(10.0f * scale);
  } else if (block == StatusBlock::error) {
    ImGui::PushFont(fonts.get(12.5f));
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(255, 115, 115));
    ImGui::TextWrapped("%s", state.error->c_str());
    items.error_text = last_item_rect();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    space_y(8.0f * scale);
  }
}

void draw_buttons(const ScreenState& state, const Fonts& fonts, float scale, ScreenItems& items) {
  const ButtonRow row = button_row(state.program_installed, *state.release, state.busy);

  // Laid out from the bottom edge of the area, whatever lies above.
  const ImVec2 region_min = ImGui::GetWindowContentRegionMin();
  const ImVec2 region_max = ImGui::GetWindowContentRegionMax();
  const float row_width = (region_max.x - region_min.x) / scale;  // points
  const float height = button_height_pt * scale;

  float launch_width = 0.0f;
  float used = 0.0f;
  if (row.show_launch) {
    launch_width = launch_button_width(row_width);
    used = launch_width + 12.0f;
  }
  const float update_width = update_button_width(row_width - used);
  const float total = (used + update_width) * scale;
  const float left = region_min.x + (region_max.x - region_min.x - total) * 0.5f;

  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(20.0f * scale, 10.0f * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f * scale);
  ImGui::SetCursorPos(ImVec2(left, region_max.y - height));
  if (row.show_launch) {
    const ButtonStyle look{fonts.get(15.0f), rgb(235, 235, 235), rgb(48, 50, 58),
                           ButtonStyle::Border{rgb(75, 78, 90), 1.0f * scale}};
    items.launch_clicked =
        row_button("Launch Zelto", look, ImVec2(launch_width * scale, height), row.launch_enabled,
                   state.keyboard.framed(FocusStop::launch), scale,
                   "Mở Zelto phiên bản hiện tại ngay", items.launch_button);
    ImGui::SameLine(0.0f, 12.0f * scale);
  }
  const ButtonStyle look{fonts.get(15.5f), rgb(18, 18, 20), to_color(row.update_fill), std::nullopt,
                         true};
  const std::string label = row.update_label + "##update";
  items.update_clicked =
      row_button(label.c_str(), look, ImVec2(update_width * scale, height), row.update_enabled,
                 state.keyboard.framed(FocusStop::update), scale,
                 "Tải về và cài đặt phiên bản mới cho Zelto", items.update_button);
  ImGui::PopStyleVar(2);
}

}  // namespace

ScreenItems draw_update_screen(const ScreenState& state, ReleaseNotesView& notes,
                               const Fonts& fonts, float scale, NotesScroll scroll) {
  ScreenItems items;

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(22.0f * scale, 22.0f * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colors::panel_background);
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("zelto_update", nullptr, flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);

  draw_header(state, fonts, scale, items);
  space_y(16.0f * scale);

  const StatusBlock block = status_block(state.busy, state.error, state.status);
  const float available_pt = ImGui::GetContentRegionAvail().y / scale;
  const float frame_height = notes_height(available_pt, block) * scale;
  const float frame_width = ImGui::GetContentRegionAvail().x;

  const float notes_rounding = 10.0f * scale;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f * scale, 16.0f * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, notes_rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f * scale);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, colors::deepest_background);
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(48, 50, 58));
  ImGui::BeginChild("notes_frame", ImVec2(frame_width, frame_height), true,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  items.notes = notes.draw(*state.release, frame_height, fonts, scale, scroll);
  ImGui::EndChild();
  items.notes_frame = last_item_rect();
  // Shows that the scroll keys now move the notes.
  if (state.keyboard.framed(FocusStop::notes))
    draw_focus_frame(*items.notes_frame, notes_rounding, scale);

  space_y(12.0f * scale);
  draw_status(state, fonts, block, scale, items);
  draw_buttons(state, fonts, scale, items);

  ImGui::End();
  return items;
}

}  // namespace zelto
