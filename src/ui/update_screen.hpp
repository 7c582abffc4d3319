#pragma once

#include <imgui.h>

#include <optional>

#include "ui/item_rect.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/release_notes_view.hpp"

namespace zelto {

class LauncherApp;

// What one drawn frame of the screen reports back: the clicks, and where the
// buttons, the notes frame, the progress bar and each text were placed (in
// pixels); absent for what the frame did not draw.
struct ScreenItems {
  bool launch_clicked = false;
  bool update_clicked = false;
  std::optional<ItemRect> launch_button;
  std::optional<ItemRect> update_button;
  std::optional<ItemRect> notes_frame;
  std::optional<ItemRect> progress_bar;
  std::optional<ItemRect> title;
  std::optional<ItemRect> latest_line;
  std::optional<ItemRect> current_version;
  std::optional<ItemRect> new_version;
  NotesItems notes;
  std::optional<ItemRect> status_text;
  std::optional<ItemRect> error_text;
};

// Draws the whole screen for the application's current fields into a window
// covering the display. Makes no changes: the caller runs the actions of the
// buttons that report a click.
// `scroll` is what the keyboard asked of the notes in this frame.
ScreenItems draw_update_screen(const LauncherApp& app, NotesScroll scroll = NotesScroll::none);

}  // namespace zelto
