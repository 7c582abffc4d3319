/*
 * Drives KeyboardFocus one frame at a time through handle, which takes that frame's input and the
 * set of enabled buttons. It returns whether a button was pressed and how the notes scroll. Focus
 * starts on the notes; Tab cycles through the enabled buttons and back to the notes, and Shift+Tab
 * goes the other way. focus() reports the current stop, and framed() reports whether a stop's
 * frame is drawn. The object keeps the focus and the frame's visibility between calls, so each
 * case starts from a fresh KeyboardFocus.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/keyboard_focus.hpp"

namespace zelto {
namespace {

// Builds a frame holding a single key press. A repeat marks a held key's auto-repeat, which the
// tests expect to be ignored for pressing buttons but not for scrolling.
FrameInput key(Key pressed, bool shift = false, bool repeat = false) {
  KeyPress press;
  press.key = pressed;
  press.shift = shift;
  press.repeat = repeat;
  return FrameInput{press, false};
}

FrameInput tab(bool shift = false) {
  return key(Key::tab, shift);
}

struct TabCase {
  const char* name;
  FocusableButtons buttons;
  bool backwards;
  std::vector<FocusStop> stops;  // after each Tab, from the start
};

TEST(KeyboardFocus, TabGoesThroughTheEnabledButtonsAndBackToTheNotes) {
  // The cases differ only in which buttons are enabled and in the direction. Disabled buttons are
  // skipped, and with neither button enabled the notes stay focused.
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
    KeyboardFocus focus;
    for (std::size_t i = 0; i < c.stops.size(); ++i) {
      // Tab only moves the focus: it never presses a button or scrolls.
      const KeyOutcome outcome = focus.handle(tab(c.backwards), c.buttons);
      EXPECT_EQ(focus.focus(), c.stops[i]) << c.name << ", Tab " << i + 1;
      EXPECT_FALSE(outcome.pressed) << c.name;
      EXPECT_EQ(outcome.scroll, NotesScroll::none) << c.name;
    }
  }
}

TEST(KeyboardFocus, TabWithAltOrCtrlBelongsToTheSystem) {
  const FocusableButtons both{true, true};
  // A pointer to member picks Alt, then Ctrl, to set on the Tab press. Either one leaves the focus
  // on the notes and shows no frame.
  for (bool KeyPress::*modifier : {&KeyPress::alt, &KeyPress::ctrl}) {
    FrameInput input = tab();
    (*input.key).*modifier = true;
    KeyboardFocus focus;
    focus.handle(input, both);
    EXPECT_EQ(focus.focus(), FocusStop::notes);
    EXPECT_FALSE(focus.framed(FocusStop::notes));
  }
}

TEST(KeyboardFocus, SpaceOrEnterPressesAFocusedButtonOncePerKeyDown) {
  const FocusableButtons both{true, true};
  for (Key activate : {Key::space, Key::enter, Key::keypad_enter}) {
    KeyboardFocus focus;
    EXPECT_FALSE(focus.handle(key(activate), both).pressed) << "nothing has focus at first";

    focus.handle(tab(), both);
    EXPECT_EQ(focus.handle(key(activate), both).pressed, FocusStop::update);
    // Buttons are pressed only when the key goes down, so an auto-repeat of the held key does
    // nothing.
    EXPECT_FALSE(focus.handle(key(activate, false, true), both).pressed) << "a repeat";
    focus.handle(tab(), both);
    EXPECT_EQ(focus.handle(key(activate), both).pressed, FocusStop::launch);
  }
}

TEST(KeyboardFocus, SpaceOrEnterWithAltPressesNothing) {
  const FocusableButtons both{true, true};
  for (Key activate : {Key::space, Key::enter, Key::keypad_enter}) {
    KeyboardFocus focus;
    focus.handle(tab(), both);
    ASSERT_EQ(focus.focus(), FocusStop::update);
    FrameInput with_alt = key(activate);
    with_alt.key->alt = true;
    EXPECT_FALSE(focus.handle(with_alt, both).pressed);
    EXPECT_EQ(focus.focus(), FocusStop::update);
    // Alt let go, the same key presses the button.
    EXPECT_EQ(focus.handle(key(activate), both).pressed, FocusStop::update);
  }
}

TEST(KeyboardFocus, AFocusedButtonThatBecomesDisabledHandsTheFocusOnAsTabWould) {
  const FocusableButtons both{true, true};
  KeyboardFocus focus;
  focus.handle(tab(), both);
  ASSERT_EQ(focus.focus(), FocusStop::update);

  // Only the update button is disabled (there is nothing to install): the launch button.
  focus.handle(FrameInput{}, FocusableButtons{false, true});
  EXPECT_EQ(focus.focus(), FocusStop::launch);
  EXPECT_TRUE(focus.framed(FocusStop::launch));

  // An update runs: both disabled, the notes.
  focus.handle(FrameInput{}, FocusableButtons{false, false});
  EXPECT_EQ(focus.focus(), FocusStop::notes);
  EXPECT_FALSE(focus.framed(FocusStop::update));
  EXPECT_FALSE(focus.framed(FocusStop::launch));
  EXPECT_FALSE(focus.handle(key(Key::enter), FocusableButtons{false, false}).pressed);

  // It failed: the buttons are back, the focus stays on the notes.
  EXPECT_FALSE(focus.handle(key(Key::enter), both).pressed);
  EXPECT_EQ(focus.focus(), FocusStop::notes);
}

TEST(KeyboardFocus, ScrollKeysMoveTheNotesOnlyWhileNoButtonHasFocusRepeatsIncluded) {
  const FocusableButtons both{true, true};
  const std::pair<Key, NotesScroll> keys[] = {
      {Key::up, NotesScroll::line_up},      {Key::down, NotesScroll::line_down},
      {Key::page_up, NotesScroll::page_up}, {Key::page_down, NotesScroll::page_down},
      {Key::home, NotesScroll::top},        {Key::end, NotesScroll::bottom},
  };
  for (const auto& [pressed, scroll] : keys) {
    KeyboardFocus focus;
    // At the start the focus is on the notes, so the scroll keys act, auto-repeats included.
    EXPECT_EQ(focus.handle(key(pressed), both).scroll, scroll);
    EXPECT_EQ(focus.handle(key(pressed, false, true), both).scroll, scroll) << "a repeat";
    focus.handle(tab(), both);
    // After one Tab the update button has focus, and the same keys no longer scroll.
    EXPECT_EQ(focus.handle(key(pressed), both).scroll, NotesScroll::none) << "a button has focus";
  }
}

TEST(KeyboardFocus, TheFrameShowsOnlyAfterAKeyAndAMousePressHidesIt) {
  const FocusableButtons both{true, true};
  KeyboardFocus focus;
  // Before any key has been pressed, no stop is framed.
  focus.handle(FrameInput{}, both);
  for (FocusStop stop : {FocusStop::notes, FocusStop::update, FocusStop::launch})
    EXPECT_FALSE(focus.framed(stop));

  focus.handle(tab(), both);
  EXPECT_TRUE(focus.framed(FocusStop::update));
  EXPECT_FALSE(focus.framed(FocusStop::launch));
  EXPECT_FALSE(focus.framed(FocusStop::notes));

  // Around again to the notes: their frame shows that the scroll keys work.
  focus.handle(tab(), both);
  focus.handle(tab(), both);
  EXPECT_TRUE(focus.framed(FocusStop::notes));
  EXPECT_FALSE(focus.framed(FocusStop::launch));

  // Tab to the update button, then press the mouse: the focus returns to the notes and every frame
  // hides.
  focus.handle(tab(), both);
  FrameInput mouse;
  mouse.mouse_pressed = true;
  focus.handle(mouse, both);
  for (FocusStop stop : {FocusStop::notes, FocusStop::update, FocusStop::launch})
    EXPECT_FALSE(focus.framed(stop));
  EXPECT_EQ(focus.focus(), FocusStop::notes);
  EXPECT_FALSE(focus.handle(key(Key::space), both).pressed) << "the click took the focus away";

  // A scroll key alone shows the notes' frame.
  focus.handle(key(Key::down), both);
  EXPECT_TRUE(focus.framed(FocusStop::notes));
}

}  // namespace
}  // namespace zelto
