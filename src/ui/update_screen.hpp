#pragma once

#include <imgui.h>

#include <optional>
#include <string>

#include "release/github_release.hpp"
#include "ui/item_rect.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/release_notes_view.hpp"

namespace zelto {

class Fonts;

// The application's fields one frame of the screen shows, as plain values.
// The drawing and the elements screen readers read are both made from it, so
// that the two never disagree.
struct ScreenState {
  bool program_installed = false;
  std::string installed_version;
  const std::optional<GitHubRelease>* release = nullptr;  // never null when used
  bool busy = false;
  std::string status;
  std::optional<std::string> error;
  float progress = 0.0f;
  std::optional<void*> logo;  // the logo's texture, once uploaded
  // Where the keyboard focus is (the notes until a Tab moves it) and whether
  // its frame shows.
  KeyboardFocus keyboard;
  // The notes text as the frame drew it, lines joined by line feeds.
  const std::string* notes_text = nullptr;  // never null when used
};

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

// Draws the whole screen for `state` into a window covering the display, in
// `fonts` at `scale`; the notes go through `notes`, which keeps their wrapped
// text between frames. Changes nothing else: the caller runs the actions of
// the buttons that report a click. `scroll` is what the keyboard asked of the
// notes in this frame.
ScreenItems draw_update_screen(const ScreenState& state, ReleaseNotesView& notes,
                               const Fonts& fonts, float scale,
                               NotesScroll scroll = NotesScroll::none);

}  // namespace zelto
