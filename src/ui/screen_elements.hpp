#pragma once

#include <string>
#include <vector>

#include "shell/accessible_screen.hpp"
#include "ui/update_screen.hpp"

// The screen as assistive technology reads it: computed from the fields the
// frame was drawn from and the places the frame drew its items at, so it
// never disagrees with what is on screen.
namespace zelto {

// The `key` of each element, the same in every frame.
enum class ScreenElement {
  title = 1,
  latest_version,
  current_version,
  new_version,
  notes_heading,
  release_date,
  notes,
  status,
  progress,
  error,
  launch_button,
  update_button,
};

// One element per visible text, the notes area, the progress bar and each
// button, top to bottom and left to right. An element the frame did not place
// (`drawn` lacks its rectangle) gets an empty rectangle.
std::vector<AccessibleElement> screen_elements(const ScreenState& state, const ScreenItems& drawn);

// The progress bar's value: the shown percentage, rounded, as "NN%".
std::string percent_text(float progress);

// What changed from one frame's elements to the next, in the order the
// events are to be raised: the client's reorder first, so that a client
// reads the new positions; the error's alert last.
std::vector<AccessibleChange> accessible_changes(const std::vector<AccessibleElement>& before,
                                                 const std::vector<AccessibleElement>& after);

}  // namespace zelto
