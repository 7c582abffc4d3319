#pragma once

#include <optional>

namespace zelto {

// The keys the window answers, as pressed during one frame (a held key
// repeats as the system repeats it).
struct KeyPresses {
  bool tab = false;
  bool shift = false;     // held with Tab: backwards
  bool activate = false;  // Space, Enter or the keypad's Enter
  bool line_up = false;
  bool line_down = false;
  bool page_up = false;
  bool page_down = false;
  bool home = false;
  bool end = false;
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
// buttons are passed over. Space and Enter press the focused button; the
// scroll keys move the notes while no button has focus. Escape and every
// other key do nothing. The focus frame shows only once a key has been used,
// and a mouse press hides it again and takes the focus back to the notes, so
// the window looks exactly the same to a mouse user.
class KeyboardFocus {
 public:
  KeyOutcome handle(const KeyPresses& keys, const FocusableButtons& buttons);

  FocusStop focus() const { return focus_; }
  // Whether `stop` is drawn with the focus frame.
  bool framed(FocusStop stop) const { return shown_ && focus_ == stop && stop != FocusStop::notes; }

 private:
  FocusStop focus_ = FocusStop::notes;
  bool shown_ = false;
};

}  // namespace zelto
