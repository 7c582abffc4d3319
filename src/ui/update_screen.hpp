#pragma once

#include <imgui.h>

#include <optional>

#include "ui/keyboard_focus.hpp"

namespace zelto {

class LauncherApp;

struct ItemRect {
  ImVec2 min;
  ImVec2 max;
  ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// What one drawn frame of the screen reports back: the clicks, and where the
// buttons, the notes frame and the progress bar were placed (in pixels).
struct ScreenItems {
  bool launch_clicked = false;
  bool update_clicked = false;
  std::optional<ItemRect> launch_button;
  std::optional<ItemRect> update_button;
  std::optional<ItemRect> notes_frame;
  std::optional<ItemRect> progress_bar;
};

// Draws the whole screen for the application's current fields into a window
// covering the display. Makes no changes: the caller runs the actions of the
// buttons that report a click.
// `scroll` is what the keyboard asked of the notes in this frame.
ScreenItems draw_update_screen(const LauncherApp& app, NotesScroll scroll = NotesScroll::none);

}  // namespace zelto
