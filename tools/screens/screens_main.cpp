// zelto-screens STATE OUTPUT.png [ERROR TEXT]
//
// Opens the launcher's real window in one state, lets it draw a few frames
// (the first frame uploads the logo, the next ones settle the layout), saves
// the last frame as a PNG and closes. Prints "first frame" once the first
// frame is drawn, for timing the start.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "main/window_setup.hpp"
#include "platform/command_line.hpp"
#include "png_file.hpp"
#include "screen_states.hpp"
#include "shell/window_shell.hpp"
#include "ui/launcher_app.hpp"

namespace {

using namespace zelto;

constexpr int frames_before_capture = 6;

// Drives the launcher's application object and takes the screenshot.
class ScreenshotApp final : public ShellApp {
 public:
  ScreenshotApp(std::unique_ptr<ShellApp> app, std::string output, bool& saved)
      : app_(std::move(app)), output_(std::move(output)), saved_(saved) {}

  void set_scale(float scale) override { app_->set_scale(scale); }
  bool before_frame(GuiHost& host) override { return app_->before_frame(host); }
  void run_frame(GuiHost& host) override {
    app_->run_frame(host);
    if (frames_ == 0) {
      // For timing the start: the first frame is drawn once this returns.
      host.capture_frame([](RgbaImage) {
        std::printf("first frame\n");
        std::fflush(stdout);
      });
    }
    if (++frames_ < frames_before_capture) {
      host.request_frame();
    } else if (frames_ == frames_before_capture) {
      host.capture_frame([this, &host](RgbaImage image) {
        saved_ = screens::write_png(output_, image);
        host.request_close();
      });
    }
  }
  void before_exit() override { app_->before_exit(); }

 private:
  std::unique_ptr<ShellApp> app_;
  std::string output_;
  bool& saved_;
  int frames_ = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: zelto-screens STATE OUTPUT.png [ERROR TEXT, for a state with one]\n"
               "states:");
  for (const auto& name : screens::state_names()) std::fprintf(stderr, " %s", name.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // UTF-8 on both systems: an error text may hold Vietnamese letters.
  const auto args = platform::command_line_arguments(argc, argv);
  if (args.size() < 2 || args.size() > 3) return usage();
  for (const auto& arg : args)
    if (!arg) return usage();
  auto state = screens::screen_state(*args[0]);
  if (!state) return usage();
  const std::string output = *args[1];
  // The failure text in place of the state's own, to compare a real
  // window's message with.
  if (args.size() == 3) {
    if (!state->error) return usage();
    state->error = *args[2];
  }

  bool saved = false;
  const auto options = window_options(state->startup.installed_program.has_value());
  auto status =
      run_window("Zelto Update", options, [&](GuiHost& host) -> std::unique_ptr<ShellApp> {
        auto app = create_app(host, std::move(state->startup));
        if (auto* launcher = dynamic_cast<LauncherApp*>(app.get()))
          screens::apply(*state, *launcher);
        return std::make_unique<ScreenshotApp>(std::move(app), output, saved);
      });
  if (!status) {
    std::fprintf(stderr, "Error: %s\n", status.error().c_str());
    return 1;
  }
  if (!saved) {
    std::fprintf(stderr, "Error: no screenshot written to %s\n", output.c_str());
    return 1;
  }
  std::printf("%s\n", output.c_str());
  return 0;
}
