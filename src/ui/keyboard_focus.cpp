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

NotesScroll scroll_of(const KeyPresses& keys) {
  if (keys.home) return NotesScroll::top;
  if (keys.end) return NotesScroll::bottom;
  if (keys.page_up) return NotesScroll::page_up;
  if (keys.page_down) return NotesScroll::page_down;
  if (keys.line_up) return NotesScroll::line_up;
  if (keys.line_down) return NotesScroll::line_down;
  return NotesScroll::none;
}

}  // namespace

KeyOutcome KeyboardFocus::handle(const KeyPresses& keys, const FocusableButtons& buttons) {
  KeyOutcome outcome;
  if (keys.mouse_pressed) {
    focus_ = FocusStop::notes;
    shown_ = false;
  }
  if (keys.tab) {
    // The first Tab starts from where the focus is, the notes at first.
    focus_ = next_stop(focus_, keys.shift, buttons);
    shown_ = true;
  }
  if (keys.activate && focus_ != FocusStop::notes) {
    // A focused button that became disabled (an update started) keeps the
    // focus but cannot be pressed.
    if (can_focus(focus_, buttons)) outcome.pressed = focus_;
    shown_ = true;
  }
  if (focus_ == FocusStop::notes) {
    outcome.scroll = scroll_of(keys);
    if (outcome.scroll != NotesScroll::none) shown_ = true;
  }
  return outcome;
}

}  // namespace zelto
