#pragma once

namespace zelto {

// Decides whether the window shell waits for input before the next frame.
// Dear ImGui applies hover and click state one frame after the input that
// caused it, so every input is followed by a few frames; after that the
// shell sleeps until the next input unless the application asked for a frame
// or its worker woke the window.
class FramePacing {
 public:
  // Frames drawn after an input event, the one that handles it included.
  static constexpr int frames_per_input = 3;

  // Input arrived, or the window needs redrawing (opened, resized, exposed).
  void input() { pending_ = frames_per_input; }

  // The application's worker woke the window: one frame shows its news. It
  // needs no settling frames, as no input came with it.
  void woken() {
    if (pending_ == 0) pending_ = 1;
  }

  // A frame was drawn; `frame_requested` tells whether the application asked
  // for the next one during it.
  void frame_drawn(bool frame_requested) {
    if (pending_ > 0) --pending_;
    if (frame_requested && pending_ == 0) pending_ = 1;
  }

  // True when the next frame should wait for input.
  bool wait_for_input() const { return pending_ == 0; }

 private:
  int pending_ = frames_per_input;
};

}  // namespace zelto
