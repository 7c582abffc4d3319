#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "shell/window_shell.hpp"
#include "ui/fonts.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/release_notes_view.hpp"
#include "ui/screen_model.hpp"
#include "ui/startup_state.hpp"
#include "ui/update_screen.hpp"
#include "update/exit_gate.hpp"
#include "update/update_event.hpp"
#include "update/update_worker.hpp"

namespace zelto {

// The two actions with effects outside the window. The defaults start the
// real worker thread and the real program; tests substitute their own.
struct LauncherActions {
  // Starts the update on its own thread; fails with the system's text.
  std::function<Status<>(UpdateJob)> start_worker;
  // Starts the program detached; fails with "message (os error N)".
  std::function<Status<>(const std::string&)> start_program;

  static LauncherActions real();
};

// Why the user's session waits while an update changes installed files.
inline constexpr std::string_view session_hold_text = "Đang cài đặt bản cập nhật Zelto…";

// The window's application object: everything the screen shows and the two
// buttons act on. All of it lives on the main thread; the update worker is
// reached only through `events`.
class LauncherApp : public ShellApp {
 public:
  LauncherApp(StartupState state, Fonts fonts, LauncherActions actions = LauncherActions::real());
  ~LauncherApp() override;
  LauncherApp(const LauncherApp&) = delete;
  LauncherApp& operator=(const LauncherApp&) = delete;

  void set_scale(float scale) override;
  // Applies the worker's messages, and builds the fonts again when a new
  // status or error text holds characters they were built without.
  bool before_frame(GuiHost& host) override;
  void run_frame(GuiHost& host) override;
  // Waits for a worker that is replacing installed files to finish, so that
  // closing the window never leaves a half-copied program behind.
  void before_exit() override;
  // The logo is uploaded again by the next frame.
  void textures_lost(GuiHost& host) override;
  // While a worker is inside the install gate.
  std::optional<std::string> session_hold_reason() override;
  // Waits, at most `limit`, for a worker inside the install gate to finish or
  // undo its change.
  void session_ending(std::chrono::milliseconds limit) override;

  // The worker's messages wake the window through the host's waker.
  void start_update(GuiHost& host);
  void open_installed(GuiHost& host);

  // Takes every waiting worker message and applies it in order.
  void drain_events(GuiHost& host);

  std::optional<void*> logo;
  std::optional<UpdateEvents::Receiver> events;
  std::string installed_version;
  std::string status;
  std::optional<std::string> installed_program;
  std::optional<GitHubRelease> release;
  std::optional<std::string> error;
  float progress = 0.0f;
  bool preview = false;
  bool busy = false;

  float scale() const { return scale_; }
  const Fonts& fonts() const { return fonts_; }
  const KeyboardFocus& keyboard() const { return keyboard_; }
  // Where the last frame placed its controls.
  const ScreenItems& last_screen() const { return last_screen_; }

 private:
  void ensure_logo(GuiHost& host);
  // A button pressed through assistive technology, if it can be pressed now.
  std::optional<FocusStop> accessible_press(GuiHost& host, const ButtonRow& row);
  // The fields this frame shows, as the screen draws them.
  ScreenState screen_state() const;
  // Hands the shell what this frame showed, and what changed since the last.
  void show_accessible(GuiHost& host, const ScreenState& state);

  Fonts fonts_;
  // The status and error texts the fonts were last given.
  std::string font_status_;
  std::string font_error_;
  KeyboardFocus keyboard_;
  // Keeps the notes' cleaned and wrapped text between frames.
  ReleaseNotesView notes_view_;
  LauncherActions actions_;
  ReleaseSigning signing_;
  float scale_ = 1.0f;
  std::shared_ptr<ExitGate> gate_ = std::make_shared<ExitGate>();
  GuiHost* logo_host_ = nullptr;
  ScreenItems last_screen_;
  std::vector<AccessibleElement> accessible_;  // what the last frame showed
};

}  // namespace zelto
