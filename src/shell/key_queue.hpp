#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "shell/key_press.hpp"

namespace zelto {

// The key presses a shell received and the window has not taken yet, oldest
// first. The GUI toolkit only knows which keys are down at each frame, so two
// taps of a key between two frames, or a Shift let go right after its Tab,
// would otherwise be lost; the shell keeps every press here instead and
// draws frames until the window has taken them all.
class KeyQueue {
 public:
  // More than anyone types between two frames, even while a frame stalls.
  static constexpr std::size_t capacity = 64;

  void push(const KeyPress& press) {
    // A repeat only says that the key is still held: while presses wait,
    // the window is behind, and a late repeat would scroll on after the key
    // was let go.
    if (press.repeat && !presses_.empty()) return;
    if (presses_.size() < capacity) presses_.push_back(press);
  }

  std::optional<KeyPress> take() {
    if (presses_.empty()) return std::nullopt;
    KeyPress press = presses_.front();
    presses_.pop_front();
    return press;
  }

  bool empty() const { return presses_.empty(); }

 private:
  std::deque<KeyPress> presses_;
};

}  // namespace zelto
