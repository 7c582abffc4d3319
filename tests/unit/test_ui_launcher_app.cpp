/*
 * Drives the real launcher window through frames of a headless GUI host, while starting the update
 * worker is replaced by a recorder that keeps each UpdateJob. Each test then plays the worker by
 * sending progress, finished or failed events through the job's sender. The fixture points APPDATA
 * and LOCALAPPDATA at fresh temporary folders for each test. make_app draws one frame so that
 * last_screen holds button rectangles. The click helpers aim at those rectangles, so they always
 * use the layout of the previous frame. Effects are read back from the window's fields and from
 * the host's counters: uploads, live textures, frame requests, wakes, close requests and font
 * rebuilds.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <vector>

#include "installation/launcher_config.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/drawn_colours.hpp"
#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "support/ui_release.hpp"
#include "ui/launcher_app.hpp"

namespace zelto {
namespace {

using testing::colours_around;
using testing::HeadlessGui;
using testing::opaque;
using testing::release_with_assets;
using testing::ScopedEnv;
using testing::TempFolder;

// A program that starts and ends at once: one of the test helpers.
std::string startable_program() {
  // The helper's folder comes from the ZELTO_TEST_HELPERS_DIR macro; the name with .exe is tried
  // first, and the bare name is the fallback when no such file exists.
  const std::string dir = ZELTO_TEST_HELPERS_DIR;
  const std::string exe = platform::join_path(dir, "arg-echo.exe");
  return platform::path_exists(exe) ? exe : platform::join_path(dir, "arg-echo");
}

// The window with a real GUI context and real files, but a worker that is
// only recorded: the test plays the worker's part through the job's channel.
class LauncherWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ScopedEnv objects are made here, after the TempFolder members exist, because they need
    // the folders' paths.
    appdata_env_ = std::make_unique<ScopedEnv>("APPDATA", appdata_.path());
    localappdata_env_ = std::make_unique<ScopedEnv>("LOCALAPPDATA", localappdata_.path());
  }

  LauncherApp& make_app(StartupState state) {
    LauncherActions actions = LauncherActions::real();
    // The recorder keeps the job, and with it the event sender, so the test decides what the
    // worker reports; with refuse_thread_ set it fails instead, and ThreadThatCannotStart expects
    // that text inside the window's error.
    actions.start_worker = [this](UpdateJob job) -> Status<> {
      if (refuse_thread_) return Status<>::fail("Resource temporarily unavailable (os error 11)");
      jobs_.push_back(std::move(job));
      return Status<>::ok(Unit{});
    };
    // The real program starter stays unless a test sets start_program_ before calling make_app.
    if (start_program_) actions.start_program = start_program_;
    // A second call replaces app_ and destroys the earlier window, so any reference to that window
    // stops being usable.
    app_ = std::make_unique<LauncherApp>(std::move(state), Fonts{}, actions);
    // Scale 1 makes the layout numbers in the tests plain points within the 540 by 450 window.
    app_->set_scale(1.0f);
    // This first frame tries the logo upload and fills last_screen, which click_update and
    // click_launch need.
    gui_.frame(*app_);
    return *app_;
  }

  StartupState installed_with_release() {
    StartupState state;
    state.installed_version = "0.2.3";
    // The installed program is the helper, so a launch can really start and end.
    state.installed_program = startable_program();
    state.release = release_with_assets();
    return state;
  }

  void click_update() {
    // ASSERT_TRUE in a void helper ends only this helper, not the test that called it.
    ASSERT_TRUE(app_->last_screen().update_button);
    gui_.click(*app_, app_->last_screen().update_button->center());
  }
  void click_launch() {
    ASSERT_TRUE(app_->last_screen().launch_button);
    gui_.click(*app_, app_->last_screen().launch_button->center());
  }
  // The latest job's sender; it needs at least one recorded job.
  const UpdateEvents::Sender& worker() { return jobs_.back().events; }

  TempFolder appdata_{"ui-appdata"};
  TempFolder localappdata_{"ui-localappdata"};
  std::unique_ptr<ScopedEnv> appdata_env_;
  std::unique_ptr<ScopedEnv> localappdata_env_;
  HeadlessGui gui_;
  // Declared after gui_, so app_ is destroyed first and can still hand its textures back to the
  // host.
  std::unique_ptr<LauncherApp> app_;
  // Dropping a job drops its sender, which is how AWorkerThatVanishesEndsTheUpdate ends the
  // worker.
  std::vector<UpdateJob> jobs_;
  bool refuse_thread_ = false;
  std::function<Status<>(const std::string&)> start_program_;
};

TEST_F(LauncherWindow, FirstFrameUploadsTheLogoOnce) {
  LauncherApp& app = make_app(installed_with_release());
  ASSERT_TRUE(app.logo);
  ASSERT_EQ(gui_.host.uploaded.size(), 1u);
  EXPECT_EQ(gui_.host.uploaded[0].width, 128);
  EXPECT_EQ(gui_.host.uploaded[0].height, 128);
  gui_.frame(app);
  EXPECT_EQ(gui_.host.uploaded.size(), 1u);
  // With no update running and no input, the window asks the host for no further frames.
  EXPECT_EQ(gui_.host.frame_requests, 0) << "no update runs: frames only on input";
  // Destroying the window must release the texture it uploaded.
  app_.reset();
  EXPECT_TRUE(gui_.host.live_textures.empty()) << "the texture goes with the window";
}

TEST_F(LauncherWindow, ALostDeviceTakesTheLogoWhichTheNextFrameUploadsAgain) {
  LauncherApp& app = make_app(installed_with_release());
  ASSERT_TRUE(app.logo);
  // After a lost device the logo is gone and its texture released, leaving two uploads and one
  // live texture once the next frame uploads again.
  app.textures_lost(gui_.host);
  EXPECT_FALSE(app.logo);
  EXPECT_TRUE(gui_.host.live_textures.empty()) << "the old device's texture is released";
  gui_.frame(app);
  ASSERT_TRUE(app.logo);
  EXPECT_EQ(gui_.host.uploaded.size(), 2u);
  EXPECT_EQ(gui_.host.live_textures.size(), 1u);
}

TEST_F(LauncherWindow, LogoUploadIsRetriedUntilItSucceeds) {
  // The host refuses the first upload, so the window opens without a logo; the next frame tries
  // again.
  gui_.host.refuse_textures = true;
  LauncherApp& app = make_app(installed_with_release());
  EXPECT_FALSE(app.logo);
  gui_.host.refuse_textures = false;
  gui_.frame(app);
  EXPECT_TRUE(app.logo);
}

TEST_F(LauncherWindow, UpdateRunsThroughProgressToFinished) {
  StartupState state = installed_with_release();
  // The set path does not exist, so the close at the end can only come from starting the path the
  // finished event carries.
  state.installed_program = platform::join_path(localappdata_.path(), "missing-zelto.exe");
  LauncherApp& app = make_app(std::move(state));
  // An earlier error is set so the click can be seen to clear it.
  app.error = "an earlier failure";

  click_update();
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_TRUE(app.busy);
  // The click alone sets this progress and status, before the worker sends anything.
  EXPECT_FLOAT_EQ(app.progress, 0.08f);
  EXPECT_EQ(app.status, "Đang tải phiên bản v0.2.4...");
  EXPECT_FALSE(app.error);
  EXPECT_EQ(jobs_[0].release, *app.release);
  EXPECT_EQ(jobs_[0].program_path, *app.installed_program);
  // The job carries the gate that before_exit and the session tests rely on.
  EXPECT_TRUE(jobs_[0].gate);

  // Busy with nothing waiting, the window asks for no frame: it waits for
  // input or for the worker's wake.
  const int requests = gui_.host.frame_requests;
  gui_.frame(app);
  gui_.frame(app);
  EXPECT_EQ(gui_.host.frame_requests, requests) << "no frames back to back while an update runs";
  // The worker has sent nothing yet, so nothing has woken the window.
  EXPECT_EQ(*gui_.host.wakes, 0);

  // Both buttons are disabled while busy: clicking them changes nothing.
  click_update();
  click_launch();
  EXPECT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(gui_.host.close_requests, 0);

  const std::string program = startable_program();
  // Three sends give three wakes, and the one frame after them applies all three in order.
  worker().send(ProgressEvent{"Đang tải bản cập nhật v0.2.4 (0.0 MB)...", 0.25f});
  worker().send(ProgressEvent{"Đang giải nén và cài đặt Zelto...", 0.82f});
  worker().send(FinishedEvent{program, "0.2.4"});
  EXPECT_EQ(*gui_.host.wakes, 3) << "each message wakes the window";
  gui_.frame(app);

  EXPECT_FALSE(app.busy);
  EXPECT_FLOAT_EQ(app.progress, 1.0f);
  // The finished event ends the run: busy cleared, progress full and the channel dropped.
  EXPECT_FALSE(app.events);
  EXPECT_EQ(app.installed_program, program);
  EXPECT_EQ(app.installed_version, "0.2.4");
  // The new version is read back from the stored config.
  EXPECT_EQ(load_config().installed_version, "0.2.4");
  EXPECT_EQ(gui_.host.close_requests, 1);
}

TEST_F(LauncherWindow, FinishedWithAProgramThatCannotStart) {
  StartupState state = installed_with_release();
  // With no installed program the window has no launch button, and the target path is chosen by
  // the window.
  state.installed_program.reset();
  LauncherApp& app = make_app(std::move(state));
  EXPECT_FALSE(app.last_screen().launch_button) << "nothing installed: no launch button";

  click_update();
  ASSERT_EQ(jobs_.size(), 1u);
  // Nothing installed: the first installation goes beside the launcher.
  const std::string target = jobs_[0].program_path;
  const auto own = platform::own_executable_path();
  ASSERT_TRUE(own);
  // The first installation goes beside the running executable, named zelto.exe.
  EXPECT_EQ(target, platform::join_path(*platform::parent_folder(*own), "zelto.exe"));
  // The target is never created, so the finished event names a program that cannot start, and the
  // window stays open.
  ASSERT_FALSE(platform::path_exists(target));

  worker().send(ProgressEvent{"Đang giải nén và cài đặt Zelto...", 0.82f});
  worker().send(FinishedEvent{target, "0.2.4"});
  gui_.frame(app);
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.status, "Cập nhật thành công! Bấm Launch Zelto để mở.");
  EXPECT_FALSE(app.error);
  EXPECT_FLOAT_EQ(app.progress, 1.0f);
  EXPECT_EQ(app.installed_program, target);
  EXPECT_EQ(app.installed_version, "0.2.4");
  EXPECT_EQ(load_config().installed_version, "0.2.4");
  EXPECT_EQ(gui_.host.close_requests, 0);

  // The next frame shows the launch button, which opens the recorded path:
  // still missing, so the start fails with the system's text.
  gui_.frame(app);
  click_launch();
  ASSERT_TRUE(app.error);
  EXPECT_TRUE(app.error->starts_with("Không mở được Zelto: ")) << *app.error;
  // The error joins a fixed prefix to the system's text from the failed start, while the success
  // status stays as it was.
  EXPECT_TRUE(app.error->ends_with("(os error 2)")) << *app.error;
  EXPECT_EQ(app.status, "Cập nhật thành công! Bấm Launch Zelto để mở.");

  // The same release is offered again.
  click_update();
  EXPECT_EQ(jobs_.size(), 2u);
  EXPECT_TRUE(app.busy);
}

TEST_F(LauncherWindow, FailedKeepsTheStatusAndAllowsAnotherTry) {
  LauncherApp& app = make_app(installed_with_release());
  click_update();
  worker().send(ProgressEvent{"Đang tải bản cập nhật v0.2.4 (0.0 MB)...", 0.25f});
  worker().send(FailedEvent{"Tải xuống thất bại: boom"});
  gui_.frame(app);

  EXPECT_FALSE(app.busy);
  // A failure resets progress to zero but keeps the last progress text as the status and shows the
  // failure as the error.
  EXPECT_FLOAT_EQ(app.progress, 0.0f);
  EXPECT_FALSE(app.events);
  EXPECT_EQ(app.error, "Tải xuống thất bại: boom");
  EXPECT_EQ(app.status, "Đang tải bản cập nhật v0.2.4 (0.0 MB)...");
  EXPECT_EQ(gui_.host.close_requests, 0);

  // A late message on the old channel is never seen; a new run clears the error.
  click_update();
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_TRUE(app.busy);
  EXPECT_FALSE(app.error);
  // The first job's channel is no longer read, so its send reports failure.
  EXPECT_FALSE(jobs_[0].events.send(ProgressEvent{"stale", 0.5f}));
}

TEST_F(LauncherWindow, AWorkerThatVanishesEndsTheUpdate) {
  LauncherApp& app = make_app(installed_with_release());
  click_update();
  worker().send(ProgressEvent{"Đang kiểm tra tính toàn vẹn gói cài đặt...", 0.58f});
  // Clearing the vector destroys the only sender; that end is the second wake, after the progress
  // message.
  jobs_.clear();  // the sending end goes without a terminal event
  EXPECT_EQ(*gui_.host.wakes, 2) << "the worker's end wakes the window too";
  gui_.frame(app);
  EXPECT_FALSE(app.busy);
  EXPECT_FALSE(app.events);
  // An end without a finished or failed event counts as an interruption.
  EXPECT_EQ(app.error, "Cập nhật bị gián đoạn.");
  EXPECT_EQ(app.status, "Đang kiểm tra tính toàn vẹn gói cài đặt...")
      << "the message sent before the end is still applied";
}

TEST_F(LauncherWindow, ThreadThatCannotStart) {
  LauncherApp& app = make_app(installed_with_release());
  // Set after make_app, because start_worker reads the flag only when the update is clicked.
  refuse_thread_ = true;
  click_update();
  EXPECT_FALSE(app.busy);
  EXPECT_FALSE(app.events);
  EXPECT_EQ(app.error,
            "Không khởi động được tiến trình cập nhật: Resource temporarily unavailable (os error "
            "11)");
}

TEST_F(LauncherWindow, PreviewWithoutAssetsRefusesToUpdate) {
  StartupState state = installed_with_release();
  state.preview = true;
  state.release->assets.clear();
  LauncherApp& app = make_app(std::move(state));
  // Clicked twice to show that a repeated refusal changes nothing and starts no job.
  for (int i = 0; i < 2; ++i) {
    click_update();
    EXPECT_EQ(app.error, "Đang ở chế độ xem thử UI.");
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.status, "");
    EXPECT_TRUE(jobs_.empty());
  }
}

TEST_F(LauncherWindow, PreviewWithAssetsUpdatesAsUsual) {
  StartupState state = installed_with_release();
  state.preview = true;
  LauncherApp& app = make_app(std::move(state));
  click_update();
  // With its assets kept, preview mode runs the update like any other run.
  EXPECT_EQ(jobs_.size(), 1u);
  EXPECT_TRUE(app.busy);
}

TEST_F(LauncherWindow, LaunchButtonStartsTheProgramAndCloses) {
  LauncherApp& app = make_app(installed_with_release());
  click_launch();
  // The helper starts, so the window asks to close and shows no error.
  EXPECT_EQ(gui_.host.close_requests, 1);
  EXPECT_FALSE(app.error);
  EXPECT_FALSE(app.busy);
}

// The keyboard alone reaches both buttons: Tab, then Space or Enter.
TEST_F(LauncherWindow, TabAndSpaceStartTheUpdate) {
  LauncherApp& app = make_app(installed_with_release());
  gui_.press_key(app, Key::space);
  // Focus starts on no button, so Space alone presses nothing.
  EXPECT_TRUE(jobs_.empty()) << "no button has focus before a Tab";
  gui_.press_key(app, Key::tab);
  gui_.press_key(app, Key::space);
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_TRUE(app.busy);

  // Both buttons are disabled while the update runs: neither key presses them.
  for (Key key : {Key::space, Key::enter, Key::tab, Key::space, Key::enter})
    gui_.press_key(app, key);
  EXPECT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(gui_.host.close_requests, 0);
}

// Builds one key press for gui_.type, with Shift held or not; repeat keeps its default.
KeyPress typed(Key key, bool shift = false) {
  KeyPress press;
  press.key = key;
  press.shift = shift;
  return press;
}

TEST_F(LauncherWindow, TabTwiceAndEnterStartTheProgramHoweverFastTheyCome) {
  // A fresh window for each Enter key, so the focus starts from nothing each time: the first Tab
  // reaches update, the second reaches launch.
  for (Key enter : {Key::enter, Key::keypad_enter}) {
    LauncherApp& app = make_app(installed_with_release());
    const int closes = gui_.host.close_requests;
    gui_.press_key(app, Key::tab);
    gui_.press_key(app, Key::tab);
    gui_.press_key(app, enter);
    EXPECT_EQ(gui_.host.close_requests, closes + 1) << "the program started, the window closes";
    EXPECT_TRUE(jobs_.empty());
    EXPECT_FALSE(app.error);
  }
  // All three typed before the next frame: each counts, in order.
  LauncherApp& app = make_app(installed_with_release());
  int closes = gui_.host.close_requests;
  // gui_.type hands all three presses over before the next frame, and the window must take each of
  // them in order.
  gui_.type(app, {typed(Key::tab), typed(Key::tab), typed(Key::enter)});
  EXPECT_EQ(gui_.host.close_requests, closes + 1);
  EXPECT_TRUE(jobs_.empty());

  // Shift+Tab, Shift let go before the frame: the Shift came with the press.
  make_app(installed_with_release());
  closes = gui_.host.close_requests;
  // Shift+Tab from no focus reaches the launch button, so Space starts the program and the window
  // closes.
  gui_.type(*app_, {typed(Key::tab, true), typed(Key::space)});
  EXPECT_EQ(gui_.host.close_requests, closes + 1);
  EXPECT_TRUE(jobs_.empty());
}

// A held Enter repeats; only its first press presses the button.
TEST_F(LauncherWindow, HoldingEnterPressesOnce) {
  // The program cannot start, so the window stays and the focus too.
  int starts = 0;
  // A start that always fails keeps the window open and the focus on launch, so later presses
  // reach the button again.
  start_program_ = [&](const std::string&) {
    ++starts;
    return Status<>::fail("Access is denied. (os error 5)");
  };
  LauncherApp& app = make_app(installed_with_release());
  gui_.type(app, {typed(Key::tab), typed(Key::tab), typed(Key::enter)});
  ASSERT_EQ(starts, 1);
  EXPECT_EQ(app.error, "Không mở được Zelto: Access is denied. (os error 5)");
  KeyPress repeat = typed(Key::enter);
  repeat.repeat = true;
  // Five repeats of the held Enter start nothing more.
  for (int i = 0; i < 5; ++i) gui_.type(app, {repeat});
  EXPECT_EQ(starts, 1);
  // A fresh press, not marked as a repeat, starts again, so the count goes to 2.
  gui_.type(app, {typed(Key::enter)});
  EXPECT_EQ(starts, 2) << "let go and pressed again";
}

// The update starts from the keyboard: the focus leaves the disabled button
// for the notes, and the frame goes with it.
TEST_F(LauncherWindow, TheFocusLeavesAButtonThatBecomesDisabled) {
  LauncherApp& app = make_app(installed_with_release());
  // Tab reaches update and Space presses it, so the button turns disabled while it has the focus.
  gui_.type(app, {typed(Key::tab), typed(Key::space)});
  ASSERT_TRUE(app.busy);
  gui_.frame(app);
  EXPECT_EQ(app.keyboard().focus(), FocusStop::notes);
  EXPECT_FALSE(app.keyboard().framed(FocusStop::update));
  EXPECT_TRUE(app.keyboard().framed(FocusStop::notes));
}

// Mouse users see exactly the window they always saw: the focus frame is
// drawn only after a key, and a click puts it away.
TEST_F(LauncherWindow, TheFocusFrameShowsOnlyAfterAKey) {
  LauncherApp& app = make_app(installed_with_release());
  // The focus frame is opaque white, and framed looks for that colour within 4 points around an
  // item.
  const ImU32 frame = opaque(255, 255, 255);
  auto framed = [&](const std::optional<ItemRect>& item) {
    return colours_around(*item, 4.0f).count(frame) > 0;
  };
  // Which of launch, update and notes show the frame.
  auto frames = [&] {
    const ScreenItems& items = app.last_screen();
    return std::vector<bool>{framed(items.launch_button), framed(items.update_button),
                             framed(items.notes_frame)};
  };
  gui_.frame(app);
  EXPECT_EQ(frames(), (std::vector<bool>{false, false, false}));

  gui_.press_key(app, Key::tab);
  // Tab order runs update, launch, notes, one stop per press.
  EXPECT_EQ(frames(), (std::vector<bool>{false, true, false}));
  gui_.press_key(app, Key::tab);
  EXPECT_EQ(frames(), (std::vector<bool>{true, false, false}));
  gui_.press_key(app, Key::tab);
  EXPECT_EQ(frames(), (std::vector<bool>{false, false, true})) << "the notes have the focus";

  gui_.hover(app, app.last_screen().notes_frame->center());
  // The button is held for one frame and let go on the next, so the click is complete before the
  // check.
  ImGui::GetIO().MouseDown[0] = true;
  gui_.frame(app);
  ImGui::GetIO().MouseDown[0] = false;
  gui_.frame(app);
  EXPECT_EQ(frames(), (std::vector<bool>{false, false, false}));
}

// An error text in a script the window was opened without shows its own
// letters: the fonts are built again before the frame that draws it, once.
TEST_F(LauncherWindow, ALaterErrorTextGetsItsLetters) {
  // A fixed system font path; the test is skipped where the font is absent.
  const auto dejavu = platform::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  StartupState state = installed_with_release();
  state.installed_program = platform::join_path(localappdata_.path(), "missing-zelto.exe");
  // The fonts hold only the letters the given texts need, so the emoji is missing until a text
  // asks for it.
  Fonts fonts(FontFile{"dejavu", dejavu.value()}, {}, glyph_needs({"Zelto"}, "- Faster start"));
  LauncherActions actions = LauncherActions::real();
  // The window is built directly so these fonts can be passed in; this recorder never refuses.
  actions.start_worker = [this](UpdateJob job) -> Status<> {
    jobs_.push_back(std::move(job));
    return Status<>::ok(Unit{});
  };
  app_ = std::make_unique<LauncherApp>(std::move(state), std::move(fonts), actions);
  LauncherApp& app = *app_;
  app.set_scale(1.0f);
  gui_.frame(app);
  const int rebuilds = gui_.host.font_rebuilds;
  EXPECT_EQ(app.fonts().get(12.5f)->FindGlyphNoFallback(U'😀'), nullptr);

  gui_.press_key(app, Key::tab);
  gui_.press_key(app, Key::space);
  ASSERT_EQ(jobs_.size(), 1u);
  // The status set by the click needs no new letters, so no rebuild happens.
  EXPECT_EQ(gui_.host.font_rebuilds, rebuilds) << "the status is written in the base letters";
  ASSERT_TRUE(worker().send(FailedEvent{"Lỗi 😀: không ghi được tệp."}));
  gui_.frame(app);
  // The failure text brings the emoji, and the frame that draws it rebuilds the fonts once.
  EXPECT_EQ(gui_.host.font_rebuilds, rebuilds + 1);
  EXPECT_NE(app.fonts().get(12.5f)->FindGlyphNoFallback(U'😀'), nullptr);
  gui_.frame(app);
  gui_.frame(app);
  EXPECT_EQ(gui_.host.font_rebuilds, rebuilds + 1) << "once per text, not per frame";
}

TEST_F(LauncherWindow, OfflineUpdateButtonIsDisabled) {
  StartupState state = installed_with_release();
  // With no release the update button is disabled: a click starts no job and sets no error.
  state.release.reset();
  LauncherApp& app = make_app(std::move(state));
  click_update();
  EXPECT_TRUE(jobs_.empty());
  EXPECT_FALSE(app.busy);
  EXPECT_FALSE(app.error);
}

TEST_F(LauncherWindow, ButtonRowSitsAtTheBottomAndTheNotesMakeRoom) {
  LauncherApp& app = make_app(installed_with_release());
  const ScreenItems idle = app.last_screen();
  ASSERT_TRUE(idle.launch_button && idle.update_button && idle.notes_frame);
  // 540 wide, 22 margins: a row of 496 points.
  EXPECT_FLOAT_EQ(idle.launch_button->max.x - idle.launch_button->min.x, 0.44f * (496.0f - 14.0f));
  // With the launch width 0.44 × 482 = 212.08, the update button starts 12 points after the launch
  // button ends and reaches 518.
  EXPECT_FLOAT_EQ(idle.update_button->min.x - idle.launch_button->max.x, 12.0f);
  EXPECT_FLOAT_EQ(idle.update_button->max.x, 540.0f - 22.0f);
  EXPECT_FLOAT_EQ(idle.launch_button->min.x, 22.0f);
  EXPECT_FLOAT_EQ(idle.update_button->max.y, 450.0f - 22.0f);
  EXPECT_FLOAT_EQ(idle.update_button->max.y - idle.update_button->min.y, 42.0f);
  EXPECT_FLOAT_EQ(idle.notes_frame->max.x - idle.notes_frame->min.x, 496.0f);
  // The frame takes the height left below it but the reserve of 68.
  EXPECT_FLOAT_EQ(idle.notes_frame->max.y, 450.0f - 22.0f - 68.0f);

  click_update();
  gui_.frame(app);
  ASSERT_TRUE(app.busy);
  const ScreenItems busy = app.last_screen();
  ASSERT_TRUE(busy.notes_frame);
  const float idle_height = idle.notes_frame->max.y - idle.notes_frame->min.y;
  const float busy_height = busy.notes_frame->max.y - busy.notes_frame->min.y;
  // While busy the reserve grows to 108, so the frame ends at 320, 40 points higher, while the
  // buttons stay at the bottom.
  EXPECT_FLOAT_EQ(idle_height - busy_height, 40.0f) << "reserve 108 instead of 68";
  EXPECT_FLOAT_EQ(busy.notes_frame->max.y, 450.0f - 22.0f - 108.0f);
  EXPECT_FLOAT_EQ(busy.update_button->max.y, 450.0f - 22.0f);
}

// The notes frame starts 16 points (and the toolkit's gap of 4) below the
// header row, which is as tall as the logo, or as the text column without it.
TEST_F(LauncherWindow, NotesFrameStartsRightBelowTheHeader) {
  struct Case {
    bool logo;
    float scale;
    float top;
  };
  // Tops: 22 + 54 + 4 + 16 = 96 with the logo, twice that (192) at scale 2, and 22 + 42 + 4 + 16 =
  // 84 without the logo.
  for (const Case& c : {Case{true, 1.0f, 22.0f + 54.0f + 4.0f + 16.0f},
                        Case{true, 2.0f, 2.0f * (22.0f + 54.0f + 4.0f + 16.0f)},
                        Case{false, 1.0f, 22.0f + (20.0f + 4.0f + 4.0f + 14.0f) + 4.0f + 16.0f}}) {
    SCOPED_TRACE(::testing::Message() << "logo " << c.logo << ", scale " << c.scale);
    // With uploads refused there is no logo, and the header takes the height of the text column.
    gui_.host.refuse_textures = !c.logo;
    LauncherApp& app = make_app(installed_with_release());
    // The display grows with the scale, so the same layout is drawn twice as large.
    ImGui::GetIO().DisplaySize = ImVec2(540.0f * c.scale, 450.0f * c.scale);
    app.set_scale(c.scale);
    gui_.frame(app);
    ASSERT_EQ(app.logo.has_value(), c.logo);
    ASSERT_TRUE(app.last_screen().notes_frame);
    EXPECT_FLOAT_EQ(app.last_screen().notes_frame->min.y, c.top);
  }
}

TEST_F(LauncherWindow, BeforeExitWaitsOnlyForAWorkerInsideTheGate) {
  LauncherApp& app = make_app(installed_with_release());
  click_update();
  ASSERT_EQ(jobs_.size(), 1u);
  // Nobody inside: returns at once, and the gate then refuses a late worker.
  app.before_exit();
  EXPECT_FALSE(jobs_[0].gate->enter());
}

TEST_F(LauncherWindow, TheSessionIsHeldOffOnlyWhileAWorkerIsInsideTheGate) {
  LauncherApp& app = make_app(installed_with_release());
  // Only a worker inside the gate holds off the session; a running download alone does not.
  EXPECT_EQ(app.session_hold_reason(), std::nullopt);
  click_update();
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(app.session_hold_reason(), std::nullopt) << "downloading changes nothing installed";
  ASSERT_TRUE(jobs_[0].gate->enter());
  EXPECT_EQ(app.session_hold_reason(), "Đang cài đặt bản cập nhật Zelto…");
  // A session that ends anyway waits for the change, but not for good.
  app.session_ending(std::chrono::milliseconds(50));
  const bool entered = jobs_[0].gate->enter();
  EXPECT_FALSE(entered) << "no change starts once the session ends";
  // A wrong entry here is undone, so the leave below is the matching one for the entry made above.
  if (entered) jobs_[0].gate->leave();
  jobs_[0].gate->leave();
  EXPECT_EQ(app.session_hold_reason(), std::nullopt);
}

}  // namespace
}  // namespace zelto
