#include "ui/theme.hpp"

namespace zelto {

ImGuiStyle themed_style(float scale) {
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  ImVec4* c = style.Colors;

  // The full-window area is the launcher's panel; floating windows (hover
  // texts, popups) use the window background.
  c[ImGuiCol_WindowBg] = colors::panel_background;
  c[ImGuiCol_PopupBg] = colors::window_background;

  // Sunken areas: scroll tracks, and the trough of the progress bar, which
  // the screen draws with this colour. Child regions stay see-through so a
  // frame shows the surface it sits on unless it asks for its own fill.
  c[ImGuiCol_ScrollbarBg] = colors::deepest_background;

  // FrameBg* is the toolkit's fill of interactive controls (check boxes,
  // sliders, text fields) at rest, hovered and held. Buttons have their own
  // ImGuiCol_Button* fill, which keeps the dark style's values.
  c[ImGuiCol_FrameBg] = colors::control_rest;
  c[ImGuiCol_FrameBgHovered] = colors::control_hovered;
  c[ImGuiCol_FrameBgActive] = colors::control_pressed;

  c[ImGuiCol_TextSelectedBg] = colors::selection;
  // The keyboard focus frame around a button.
  c[ImGuiCol_NavHighlight] = rgb(255, 255, 255);
  c[ImGuiCol_PlotHistogram] = colors::selection;

  style.ScaleAllSizes(scale);
  return style;
}

void apply_theme(float scale) {
  ImGui::GetStyle() = themed_style(scale);
}

}  // namespace zelto
