#include "ui/keyboard_focus.hpp"

#include <array>
#include <cstddef>

namespace zelto {

namespace {

constexpr std::array<FocusStop, 3> tab_order = {FocusStop::notes, FocusStop::update,
                                                FocusStop::launch};

bool can_focus(FocusStop stop, const FocusableButtons& buttons) {
  switch (stop) {
    case FocusStop::update:
      return buttons.update;
    case FocusStop::launch:
      return buttons.launch;
    case FocusStop::notes:
      break;
  }
  return true;
}

FocusStop next_stop(FocusStop from, bool backwards, const FocusableButtons& buttons) {
  std::size_t at = 0;
  while (tab_order[at] != from) ++at;
  for (std::size_t step = 1; step <= tab_order.size(); ++step) {
    const std::size_t next = backwards ? (at + tab_order.size() - step) % tab_order.size()
                                       : (at + step) % tab_order.size();
    if (can_focus(tab_order[next], buttons)) return tab_order[next];
  }
  return FocusStop::notes;
}

NotesScroll scroll_of(Key key) {
  switch (key) {
    case Key::home:
      return NotesScroll::top;
    case Key::end:
      return NotesScroll::bottom;
    case Key::page_up:
      return NotesScroll::page_up;
    case Key::page_down:
      return NotesScroll::page_down;
    case Key::up:
      return NotesScroll::line_up;
    case Key::down:
      return NotesScroll::line_down;
    default:
      return NotesScroll::none;
  }
}

}  // namespace

KeyOutcome KeyboardFocus::handle(const FrameInput& input, const FocusableButtons& buttons) {
  KeyOutcome outcome;
  if (input.mouse_pressed) {
    focus_ = FocusStop::notes;
    shown_ = false;
  }
  // The focused button became disabled (an update started): a frame on it
  // would promise a press that cannot happen.
  if (!can_focus(focus_, buttons)) focus_ = next_stop(focus_, false, buttons);
  if (!input.key) return outcome;
  const KeyPress& key = *input.key;
  switch (key.key) {
    case Key::tab:
      // With Alt or Ctrl, Tab belongs to the system (switching windows).
      if (key.alt || key.ctrl) break;
      // The first Tab starts from where the focus is, the notes at first.
      focus_ = next_stop(focus_, key.shift, buttons);
      shown_ = true;
      break;
    case Key::space:
    case Key::enter:
    case Key::keypad_enter:
      // With Alt they are the system's (Alt+Enter, Alt+Space), never a press.
      if (key.repeat || key.alt || focus_ == FocusStop::notes) break;
      outcome.pressed = focus_;
      shown_ = true;
      break;
    default:
      if (focus_ != FocusStop::notes) break;
      outcome.scroll = scroll_of(key.key);
      if (outcome.scroll != NotesScroll::none) shown_ = true;
      break;
  }
  return outcome;
}

}  // namespace zelto
