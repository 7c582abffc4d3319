/*
 * Tests KeyboardFocus, which turns one frame's KeyPresses, together with whether the update and
 * launch buttons are enabled, into a focus stop and a KeyOutcome. Tab steps from the notes to
 * update, then launch, then back to the notes, skipping disabled buttons; Shift+Tab goes the other
 * way. Space or Enter presses only a focused, enabled button, and the scroll keys move the notes
 * only while no button has focus. The focus frame appears only after keyboard use, and a mouse
 * press sends focus back to the notes and hides the frame.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/keyboard_focus.hpp"

namespace zelto {
namespace {

// Builds a frame with only Tab, and optionally Shift, set; every other key keeps the default of a
// value-initialised KeyPresses.
KeyPresses tab(bool shift = false) {
  KeyPresses keys;
  keys.tab = true;
  keys.shift = shift;
  return keys;
}

KeyPresses activate() {
  KeyPresses keys;
  keys.activate = true;
  return keys;
}

// One Tab sequence: which buttons are enabled, the direction, and the stop expected after each
// press.
struct TabCase {
  const char* name;
  FocusableButtons buttons;
  bool backwards;
  std::vector<FocusStop> stops;  // after each Tab, from the start
};

TEST(KeyboardFocus, TabGoesThroughTheEnabledButtonsAndBackToTheNotes) {
  const TabCase cases[] = {
      {"both buttons",
       {true, true},
       false,
       {FocusStop::update, FocusStop::launch, FocusStop::notes, FocusStop::update}},
      {"both buttons, Shift+Tab",
       {true, true},
       true,
       {FocusStop::launch, FocusStop::update, FocusStop::notes, FocusStop::launch}},
      {"first installation: no launch button",
       {true, false},
       false,
       {FocusStop::update, FocusStop::notes, FocusStop::update}},
      {"no release: update disabled",
       {false, true},
       false,
       {FocusStop::launch, FocusStop::notes, FocusStop::launch}},
      {"update running: both disabled",
       {false, false},
       false,
       {FocusStop::notes, FocusStop::notes}},
  };
  for (const TabCase& c : cases) {
    // A fresh KeyboardFocus for each case, so every sequence starts with no button focused.
    KeyboardFocus focus;
    for (std::size_t i = 0; i < c.stops.size(); ++i) {
      const KeyOutcome outcome = focus.handle(tab(c.backwards), c.buttons);
      EXPECT_EQ(focus.focus(), c.stops[i]) << c.name << ", Tab " << i + 1;
      EXPECT_FALSE(outcome.pressed) << c.name;
      EXPECT_EQ(outcome.scroll, NotesScroll::none) << c.name;
    }
  }
}

// Pressing follows focus: each Tab moves to the next button, and activation presses whichever one
// is focused.
TEST(KeyboardFocus, SpaceOrEnterPressesOnlyAFocusedEnabledButton) {
  const FocusableButtons both{true, true};
  KeyboardFocus focus;
  EXPECT_FALSE(focus.handle(activate(), both).pressed) << "nothing has focus at first";

  focus.handle(tab(), both);
  EXPECT_EQ(focus.handle(activate(), both).pressed, FocusStop::update);
  focus.handle(tab(), both);
  EXPECT_EQ(focus.handle(activate(), both).pressed, FocusStop::launch);

  // The update started: the focused button is disabled and stays focused.
  EXPECT_FALSE(focus.handle(activate(), FocusableButtons{false, false}).pressed);
  // Disabling a button leaves the focus on it; activating it then just presses nothing.
  EXPECT_EQ(focus.focus(), FocusStop::launch);
}

TEST(KeyboardFocus, ScrollKeysMoveTheNotesOnlyWhileNoButtonHasFocus) {
  const FocusableButtons both{true, true};
  // Pointers to KeyPresses members let one loop set each scroll key in turn and pair it with the
  // scroll it must produce.
  const std::pair<bool KeyPresses::*, NotesScroll> keys[] = {
      {&KeyPresses::line_up, NotesScroll::line_up},
      {&KeyPresses::line_down, NotesScroll::line_down},
      {&KeyPresses::page_up, NotesScroll::page_up},
      {&KeyPresses::page_down, NotesScroll::page_down},
      {&KeyPresses::home, NotesScroll::top},
      {&KeyPresses::end, NotesScroll::bottom},
  };
  for (const auto& [key, scroll] : keys) {
    KeyPresses press;
    press.*key = true;
    KeyboardFocus focus;
    EXPECT_EQ(focus.handle(press, both).scroll, scroll);
    // After one Tab the update button holds focus, so the same key no longer scrolls the notes.
    focus.handle(tab(), both);
    EXPECT_EQ(focus.handle(press, both).scroll, NotesScroll::none) << "a button has focus";
  }
}

TEST(KeyboardFocus, TheFrameShowsOnlyAfterAKeyAndAMousePressHidesIt) {
  const FocusableButtons both{true, true};
  KeyboardFocus focus;
  // An empty frame shows that no stop is framed before any key is handled.
  focus.handle(KeyPresses{}, both);
  for (FocusStop stop : {FocusStop::notes, FocusStop::update, FocusStop::launch})
    EXPECT_FALSE(focus.framed(stop));

  focus.handle(tab(), both);
  EXPECT_TRUE(focus.framed(FocusStop::update));
  EXPECT_FALSE(focus.framed(FocusStop::launch));

  KeyPresses mouse;
  mouse.mouse_pressed = true;
  // The mouse press both hides the frame and moves focus back to the notes, so a later Space or
  // Enter presses nothing.
  focus.handle(mouse, both);
  EXPECT_FALSE(focus.framed(FocusStop::update));
  EXPECT_EQ(focus.focus(), FocusStop::notes);
  EXPECT_FALSE(focus.handle(activate(), both).pressed) << "the click took the focus away";
}

}  // namespace
}  // namespace zelto
