#pragma once

#include <optional>

#include "shell/key_press.hpp"

namespace zelto {

// What reached the window for one frame: at most one key press (the shell
// keeps the ones typed after it for the next frames), and whether a mouse
// button went down.
struct FrameInput {
  std::optional<KeyPress> key;
  bool mouse_pressed = false;  // any mouse button
};

enum class FocusStop { notes, update, launch };

// How the notes area is to scroll in this frame.
enum class NotesScroll { none, line_up, line_down, page_up, page_down, top, bottom };

// Which buttons can take focus now: disabled and hidden ones cannot.
struct FocusableButtons {
  bool update = false;
  bool launch = false;
};

struct KeyOutcome {
  // The button pressed from the keyboard, always an enabled one.
  std::optional<FocusStop> pressed;
  NotesScroll scroll = NotesScroll::none;
};

// Keyboard focus of the window. Tab goes from the notes to the update button,
// the launch button, and back to the notes; Shift+Tab the other way; disabled
// buttons are passed over, and a focused button that becomes disabled hands
// the focus on as Tab would. Space and Enter press the focused button once
// per key-down (a held key's repeats press nothing); the scroll keys move the
// notes while they have the focus, repeats included. Every other key does
// nothing. The focus frame shows only once a key has been used, and a mouse
// press hides it again and takes the focus back to the notes, so the window
// looks exactly the same to a mouse user.
class KeyboardFocus {
 public:
  KeyOutcome handle(const FrameInput& input, const FocusableButtons& buttons);

  FocusStop focus() const { return focus_; }
  // Whether `stop` is drawn with the focus frame: only the focus, and only an
  // item that can take it.
  bool framed(FocusStop stop) const { return shown_ && focus_ == stop; }

 private:
  FocusStop focus_ = FocusStop::notes;
  bool shown_ = false;
};

}  // namespace zelto
