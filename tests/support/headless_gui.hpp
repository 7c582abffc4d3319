#pragma once

#include <imgui.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/key_queue.hpp"
#include "shell/window_shell.hpp"

// Runs Dear ImGui frames without a window or a graphics device: the font
// atlas is rasterised into memory and the draw lists are simply dropped.
namespace zelto::testing {

// Records what the application asked of the window shell.
class FakeHost : public GuiHost {
 public:
  void request_frame() override { ++frame_requests; }
  // Counts the wakes; safe to call from any thread and after the host is gone.
  std::function<void()> waker() override {
    return [count = wakes] { ++*count; };
  }
  void request_close() override { ++close_requests; }
  std::optional<void*> create_texture(const RgbaImage& image) override;
  void destroy_texture(void* texture) override;
  std::optional<KeyPress> take_key_press() override { return keys.take(); }
  void show_accessible(AccessibleFrame frame) override { accessible = std::move(frame); }
  std::optional<int> take_accessible_press() override {
    if (accessible_presses.empty()) return std::nullopt;
    const int key = accessible_presses.front();
    accessible_presses.erase(accessible_presses.begin());
    return key;
  }

  int frame_requests = 0;
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  // Frames before which the application built its fonts again.
  int font_rebuilds = 0;
  int close_requests = 0;
  bool refuse_textures = false;
  std::vector<RgbaImage> uploaded;
  std::vector<void*> live_textures;
  // Presses typed and not yet taken by the window, as the shells keep them.
  KeyQueue keys;
  // What the last frame showed to assistive technology, and the buttons it
  // is to press (element keys), oldest first.
  AccessibleFrame accessible;
  std::vector<int> accessible_presses;
};

// One Dear ImGui context for the life of the object, current while it lives.
class HeadlessGui {
 public:
  explicit HeadlessGui(ImVec2 display_size = ImVec2(540.0f, 450.0f));
  ~HeadlessGui();
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

  // One frame: input as set, then `app.run_frame`, then rendering.
  void frame(ShellApp& app);
  // Moves the pointer to `pos` and clicks there: a frame hovering, a frame
  // with the button held, a frame after releasing it.
  void click(ShellApp& app, ImVec2 pos);
  void hover(ShellApp& app, ImVec2 pos);
  // Presses `key`, optionally with Shift, and draws two frames.
  void press_key(ShellApp& app, Key key, bool shift = false);
  // Presses typed all at once, before the next frame: draws frames, as the
  // shells do, until the window has taken them all.
  void type(ShellApp& app, const std::vector<KeyPress>& presses);

  FakeHost host;

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace zelto::testing
