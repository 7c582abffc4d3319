/*
 * Runs the launcher window around one update worker. Each frame, before_frame drains the worker's
 * events and passes new status or error texts to the fonts, rebuilding the atlas when they need
 * glyphs. run_frame then gathers keyboard, mouse and screen-reader input, draws the screen,
 * publishes its accessible elements and acts on launch or update presses. start_update opens an
 * event channel tied to the host's waker and hands the worker a job that shares gate_, and closing
 * gate_ is what before_exit and session_ending wait on.
 */
#include "ui/launcher_app.hpp"

#include <imgui.h>

#include <type_traits>
#include <utility>
#include <variant>

#include "installation/install_paths.hpp"
#include "installation/launcher_config.hpp"
#include "logo_png.hpp"
#include "platform/process.hpp"
#include "ui/png_image.hpp"
#include "ui/screen_elements.hpp"
#include "ui/screen_model.hpp"
#include "ui/theme.hpp"
#include "update/fetch/progress_steps.hpp"

namespace zelto {

// The program action turns a failed platform start into a failed Status carrying the error's text.
LauncherActions LauncherActions::real() {
  LauncherActions actions;
  actions.start_worker = [](UpdateJob job) { return start_update_worker(std::move(job)); };
  actions.start_program = [](const std::string& path) -> Status<> {
    auto started = platform::start_program(path);
    if (!started) return Status<>::fail(started.error().text());
    return Status<>::ok(Unit{});
  };
  return actions;
}

namespace {

// Checks every button index the toolkit tracks, so a press of any mouse button hides the focus
// frame and returns focus to the notes.
bool mouse_pressed() {
  for (int button = 0; button < IM_ARRAYSIZE(ImGui::GetIO().MouseDown); ++button)
    if (ImGui::IsMouseClicked(button)) return true;
  return false;
}

}  // namespace

LauncherApp::LauncherApp(StartupState state, Fonts fonts, LauncherActions actions)
    : installed_version(std::move(state.installed_version)),
      installed_program(std::move(state.installed_program)),
      release(std::move(state.release)),
      preview(state.preview),
      fonts_(std::move(fonts)),
      actions_(std::move(actions)),
      signing_(std::move(state.signing)) {}

// The logo is destroyed only through the host that created it; textures_lost clears logo_host_, so
// a texture is never destroyed twice.
LauncherApp::~LauncherApp() {
  if (logo && logo_host_ != nullptr) logo_host_->destroy_texture(*logo);
}

// Forgetting the logo makes ensure_logo create it again on the next frame, with whatever host is
// drawing then.
void LauncherApp::textures_lost(GuiHost& host) {
  if (logo) host.destroy_texture(*logo);
  logo.reset();
  logo_host_ = nullptr;
}

// The hold reason is given only while gate_ is occupied.
std::optional<std::string> LauncherApp::session_hold_reason() {
  if (!gate_->occupied()) return std::nullopt;
  return std::string(session_hold_text);
}

// The wait's result is ignored, so the session goes on ending even if the gate is not closed
// within `limit`.
void LauncherApp::session_ending(std::chrono::milliseconds limit) {
  (void)gate_->close_and_wait_for(limit);
}

// A zero, negative or NaN scale fails `scale > 0.0f` and becomes 1. Note layouts were measured
// with the old fonts, so they are dropped.
void LauncherApp::set_scale(float scale) {
  scale_ = scale > 0.0f ? scale : 1.0f;
  fonts_.build(scale_);
  notes_view_.forget_layouts();
  apply_theme(scale_);
}

bool LauncherApp::before_frame(GuiHost& host) {
  if (events) drain_events(host);
  // Texts that arrive while the window is open (the worker's, the system's
  // error texts) may be in any script; each new one is looked at once.
  bool new_glyphs = false;
  // Comparing with the last text seen means add_text runs once per new text, not once per frame.
  if (status != font_status_) {
    font_status_ = status;
    new_glyphs = fonts_.add_text(status) || new_glyphs;
  }
  // A missing error counts as the empty string, which add_text rejects as adding nothing.
  if (error.value_or(std::string()) != font_error_) {
    font_error_ = error.value_or(std::string());
    new_glyphs = fonts_.add_text(font_error_) || new_glyphs;
  }
  // The rebuild keeps the current scale, and returning true reports that the atlas changed.
  if (new_glyphs) set_scale(scale_);
  return new_glyphs;
}

void LauncherApp::run_frame(GuiHost& host) {
  // No frame is asked for while an update runs: each of the worker's
  // messages wakes the window, and the frame it brings applies them all.
  ensure_logo(host);
  // One row serves both keyboard focus and reader presses, so every input path sees the same
  // enabled buttons in this frame.
  const ButtonRow row = button_row(installed_program.has_value(), release, busy);
  const KeyOutcome keys =
      keyboard_.handle(FrameInput{host.take_key_press(), mouse_pressed()},
                       FocusableButtons{row.update_enabled, row.show_launch && row.launch_enabled});
  // The scroll takes effect in the next frame.
  if (keys.scroll != NotesScroll::none) host.request_frame();
  const ScreenState state = screen_state();
  // The result is kept because show_accessible builds this frame's elements from it.
  last_screen_ = draw_update_screen(state, notes_view_, fonts_, scale_, keys.scroll);
  const std::optional<FocusStop> pressed_by_reader = accessible_press(host, row);
  show_accessible(host, state);
  if (last_screen_.launch_clicked || keys.pressed == FocusStop::launch ||
      pressed_by_reader == FocusStop::launch)
    open_installed(host);
  if (last_screen_.update_clicked || keys.pressed == FocusStop::update ||
      pressed_by_reader == FocusStop::update)
    start_update(host);
}

std::optional<FocusStop> LauncherApp::accessible_press(GuiHost& host, const ButtonRow& row) {
  const std::optional<int> key = host.take_accessible_press();
  if (!key) return std::nullopt;
  // Acted on only when the button is enabled in the frame the press reaches,
  // as a click would be.
  if (*key == static_cast<int>(ScreenElement::update_button) && row.update_enabled)
    return FocusStop::update;
  if (*key == static_cast<int>(ScreenElement::launch_button) && row.show_launch &&
      row.launch_enabled)
    return FocusStop::launch;
  return std::nullopt;
}

// The state points into this object's release and notes text, so it must not outlive the app.
ScreenState LauncherApp::screen_state() const {
  ScreenState state;
  state.program_installed = installed_program.has_value();
  state.installed_version = installed_version;
  state.release = &release;
  state.busy = busy;
  state.status = status;
  state.error = error;
  state.progress = progress;
  state.logo = logo;
  state.keyboard = keyboard_;
  state.notes_text = &notes_view_.text();
  return state;
}

void LauncherApp::show_accessible(GuiHost& host, const ScreenState& state) {
  AccessibleFrame frame;
  frame.elements = screen_elements(state, last_screen_);
  // Changes are found by comparing last frame's elements with this frame's, and only then is the
  // new list kept for next time.
  frame.changes = accessible_changes(accessible_, frame.elements);
  accessible_ = frame.elements;
  host.show_accessible(std::move(frame));
}

void LauncherApp::before_exit() {
  gate_->close_and_wait();
}

void LauncherApp::drain_events(GuiHost& host) {
  if (!events) return;
  bool terminal = false;
  bool disconnected = false;
  // Draining stops at the first FinishedEvent or error; the channel is then dropped, so any
  // message after it is never read. With progress, progress, finished, the status shown is the
  // second progress message before the finish is applied.
  while (!terminal) {
    std::optional<UpdateEvent> message;
    const auto poll = events->try_receive(message);
    // A disconnected poll is not a message, so the loop also ends there.
    if (poll == UpdateEvents::Poll::disconnected) disconnected = true;
    if (poll != UpdateEvents::Poll::message) break;
    std::visit(
        [&](auto& event) {
          using Event = std::decay_t<decltype(event)>;
          if constexpr (std::is_same_v<Event, ProgressEvent>) {
            status = std::move(event.message);
            progress = event.fraction;
          } else if constexpr (std::is_same_v<Event, FinishedEvent>) {
            busy = false;
            progress = progress_step::finished;
            installed_program = event.program_path;
            installed_version = event.version;
            save_config(event.version);
            if (actions_.start_program(event.program_path)) {
              host.request_close();
            } else {
              status = "Cập nhật thành công! Bấm Launch Zelto để mở.";
            }
            terminal = true;
          } else {
            busy = false;
            progress = 0.0f;
            error = std::move(event.message);
            terminal = true;
          }
        },
        *message);
  }
  if (terminal) {
    events.reset();
  } else if (disconnected && busy) {
    // The worker ended without its last word (it always sends one, so this
    // means it died): stop waiting so the update can be tried again.
    busy = false;
    progress = 0.0f;
    error = "Cập nhật bị gián đoạn.";
    events.reset();
  }
}

void LauncherApp::start_update(GuiHost& host) {
  // In preview, a missing release or one without assets shows a notice instead of starting a
  // worker.
  if (preview && (!release || release->assets.empty())) {
    error = "Đang ở chế độ xem thử UI.";
    return;
  }
  if (!release) return;
  // The release is copied because the job is moved into the worker, while the screen keeps drawing
  // `release`.
  GitHubRelease job_release = *release;

  busy = true;
  progress = progress_step::clicked;
  status = "Đang tải phiên bản " + release->tag_name + "...";
  error.reset();

  std::string program_path = installed_program ? *installed_program : default_install_target();

  // The old receiver is dropped before the new channel is made; the sender holds the host's waker,
  // so each message wakes the window.
  events.reset();
  auto [sender, receiver] = UpdateEvents::create(host.waker());
  events.emplace(std::move(receiver));

  UpdateJob job{std::move(job_release), std::move(program_path), std::move(sender), gate_,
                signing_};
  auto started = actions_.start_worker(std::move(job));
  // A failed start returns the window to idle and drops the channel nobody will write to.
  if (!started) {
    busy = false;
    progress = 0.0f;
    status.clear();
    events.reset();
    error = "Không khởi động được tiến trình cập nhật: " + started.error();
  }
}

void LauncherApp::open_installed(GuiHost& host) {
  if (!installed_program) return;
  auto started = actions_.start_program(*installed_program);
  if (started) {
    host.request_close();
  } else {
    error = "Không mở được Zelto: " + started.error();
  }
}

// When decoding or texture creation fails, the logo stays absent and ensure_logo tries again on
// the next frame.
void LauncherApp::ensure_logo(GuiHost& host) {
  if (logo) return;
  auto image = decode_png(assets::logo_png());
  if (!image) return;
  auto texture = host.create_texture(*image);
  if (!texture) return;
  logo = *texture;
  logo_host_ = &host;
}

}  // namespace zelto
