#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "shell/accessible_screen.hpp"
#include "shell/key_press.hpp"

namespace zelto {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width * height * 4, straight alpha
};

struct WindowOptions {
  std::string title;
  float width = 540.0f;  // logical pixels
  float height = 450.0f;
  float min_width = 480.0f;
  float min_height = 390.0f;
  std::optional<RgbaImage> icon;
};

// What the shell offers the application during a frame. The GUI context
// itself is Dear ImGui's current context.
class GuiHost {
 public:
  virtual ~GuiHost() = default;
  // Draw another frame right after this one, without waiting for input.
  virtual void request_frame() = 0;
  // A function that any thread may call to have the window draw a frame
  // soon, ending its wait for input (the news of a worker); calling it after
  // the window has gone does nothing.
  virtual std::function<void()> waker() = 0;
  // Close the window after the current frame.
  virtual void request_close() = 0;
  // Uploads straight-alpha RGBA pixels as a texture with linear filtering,
  // edge clamping and no mipmaps. Absent when the upload fails.
  virtual std::optional<void*> create_texture(const RgbaImage& image) = 0;
  virtual void destroy_texture(void* texture) = 0;
  // Development aid for screenshots: reads back the frame being drawn once it
  // is rendered, before it is shown, and hands its opaque RGBA pixels (top row
  // first) to `done`. A shell that cannot read back never calls `done`.
  virtual void capture_frame(std::function<void(RgbaImage)> done) { (void)done; }
  // The oldest key press the window has not taken yet, in the order typed.
  // The window takes at most one per frame, so that each press acts on the
  // screen the one before it left; the shell draws frames until none waits.
  virtual std::optional<KeyPress> take_key_press() = 0;
  // What the frame being drawn shows to assistive technology; the shell
  // exposes it, and announces its changes, once the frame is on screen.
  virtual void show_accessible(AccessibleFrame frame) { (void)frame; }
  // The oldest button that assistive technology pressed and the window has
  // not taken yet (the element's `key`), to be acted on as a click.
  virtual std::optional<int> take_accessible_press() { return std::nullopt; }
};

// The application object the shell drives.
class ShellApp {
 public:
  virtual ~ShellApp() = default;
  // Called before the first frame and whenever the monitor's scale factor
  // changes; rebuilds the fonts (the shell re-uploads the font atlas).
  virtual void set_scale(float scale) = 0;
  // Called before each frame, outside the toolkit's frame, where the font
  // atlas may change: true when the application built its fonts again, and
  // the shell then re-uploads the font atlas before drawing.
  virtual bool before_frame(GuiHost& host) {
    (void)host;
    return false;
  }
  virtual void run_frame(GuiHost& host) = 0;
  // Called once after the window closed, before the shell returns: lets work
  // that must not be cut short finish.
  virtual void before_exit() {}
  // The graphics device was lost (a driver update, a GPU reset) and is about
  // to be made again: every texture the application created goes with it.
  // Release them through `host` now and create them anew when next needed.
  virtual void textures_lost(GuiHost& host) { (void)host; }
  // While the application must not be cut short (it is changing installed
  // files), why, in the user's words: the shell holds off the end of the
  // user's session meanwhile, with this reason. Absent otherwise, and the
  // session may end at once.
  virtual std::optional<std::string> session_hold_reason() { return std::nullopt; }
  // The user's session is ending (log-off, shutdown) and the process with it:
  // work that must not be cut short gets at most `limit` to finish.
  virtual void session_ending(std::chrono::milliseconds limit) { (void)limit; }
};

using CreateApp = std::function<std::unique_ptr<ShellApp>(GuiHost& host)>;

// Opens the window and runs frames until it closes. Fails with a description
// when the window or its graphics device cannot be created.
Status<> run_window(const std::string& app_name, const WindowOptions& options,
                    const CreateApp& create_app);

}  // namespace zelto
