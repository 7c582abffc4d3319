#pragma once

namespace zelto {

// The keys the window answers; the shells pass no other key on.
enum class Key { tab, space, enter, keypad_enter, up, down, page_up, page_down, home, end };

// One key going down, with the modifiers the system reported with it.
struct KeyPress {
  Key key = Key::tab;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // The system's repeat of a key held down, not a new press.
  bool repeat = false;
};

}  // namespace zelto
