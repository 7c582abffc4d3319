/*
 * Checks what the launcher screen exposes to assistive technology: for each screen state, the
 * element list with role, name, value, description and states; the element rectangles in reading
 * order; and the change events raised between frames. Each test builds a LauncherApp through the
 * fixture with replaced actions that record update jobs, count program starts and fail every
 * start. It then draws frames in a HeadlessGui and reads the host's accessible elements and
 * changes. Children are numbered from one in element order, so a lookup of an absent element gives
 * zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "ui/launcher_app.hpp"
#include "ui/screen_elements.hpp"

namespace zelto {
namespace {

using testing::HeadlessGui;
using testing::ScopedEnv;
using testing::TempFolder;

// Elements carry their ScreenElement as an int key, so lookups and simulated presses compare
// against this cast.
constexpr int key(ScreenElement element) {
  return static_cast<int>(element);
}

// The notes area is expected to drop the heading line and show both the "-" and the "*" items as
// bullets, as the notes string in the first test spells out; the version is one above the
// installed 0.2.3.
GitHubRelease offered_release() {
  GitHubRelease r;
  r.tag_name = "v0.2.4";
  r.body = "## Zelto v0.2.4\n- Faster start\n* Fix crash\n";
  r.published_at = "2026-11-28T07:30:00Z";
  r.assets.push_back({"zelto-windows-x64.zip", 1024, "https://example.invalid/z.zip"});
  return r;
}

// The states: focusable, focused, unavailable, read-only, as letters.
std::string states_of(const AccessibleElement& e) {
  // Letters are appended in a fixed order, so a focusable, focused, read-only element reads "F*R"
  // and an element with no states leaves its field empty.
  std::string s;
  if (e.focusable) s += "F";
  if (e.focused) s += "*";
  if (e.unavailable) s += "U";
  if (e.read_only) s += "R";
  return s;
}

// Short labels keep the expected listings compact; "?" is reached only for a role value outside
// the listed ones.
const char* role_name(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::static_text:
      return "text";
    case AccessibleRole::text:
      return "area";
    case AccessibleRole::progress_bar:
      return "bar";
    case AccessibleRole::push_button:
      return "button";
    case AccessibleRole::alert:
      return "alert";
  }
  return "?";
}

// role | name | value | description | states, one element a line.
std::string listing(const std::vector<AccessibleElement>& elements) {
  // Every line has five fields joined by " | ", so an empty field shows as a blank between two
  // separators, e.g. "text | Mới: v0.2.4 |  |  | " for a text with no value, description or
  // states.
  std::string out;
  for (const AccessibleElement& e : elements)
    out += std::string(role_name(e.role)) + " | " + e.name + " | " + e.value + " | " +
           e.description + " | " + states_of(e) + "\n";
  return out;
}

// The two buttons give these hover texts as their descriptions; every listing expects them
// unchanged, whether or not the button is available.
const std::string launch_hover = "Mở Zelto phiên bản hiện tại ngay";
const std::string update_hover = "Tải về và cài đặt phiên bản mới cho Zelto";

// startup edits the StartupState before the app is built; fields edits the app's public fields
// after the first frame, and the loop draws a second frame so they show.
struct ScreenCase {
  std::string name;
  std::function<void(StartupState&)> startup;
  std::function<void(LauncherApp&)> fields;  // set after the first frame
  std::string expected;
};

class ScreenElements : public ::testing::Test {
 protected:
  // A fresh pair of temporary folders for each test stands behind APPDATA and LOCALAPPDATA. The
  // guards are declared after the folders, so they are destroyed before them.
  void SetUp() override {
    appdata_env_ = std::make_unique<ScopedEnv>("APPDATA", appdata_.path());
    localappdata_env_ = std::make_unique<ScopedEnv>("LOCALAPPDATA", localappdata_.path());
  }

  // Starts from the real actions and replaces two of them. start_worker keeps the job in jobs_ so
  // a test can feed its events, and start_program counts the call and fails with an OS-style
  // message so the launch-failure path is reached. Scale 1 and one drawn frame mean elements()
  // already holds the first layout. Assigning app_ destroys any app made earlier in the same test.
  LauncherApp& make_app(StartupState state) {
    LauncherActions actions = LauncherActions::real();
    actions.start_worker = [this](UpdateJob job) -> Status<> {
      jobs_.push_back(std::move(job));
      return Status<>::ok(Unit{});
    };
    actions.start_program = [this](const std::string&) -> Status<> {
      ++program_starts_;
      return Status<>::fail("Access is denied. (os error 5)");
    };
    app_ = std::make_unique<LauncherApp>(std::move(state), Fonts{}, actions);
    app_->set_scale(1.0f);
    gui_.frame(*app_);
    return *app_;
  }

  // The offered-update state; cases derive a first install by clearing installed_program and the
  // offline case by clearing release.
  static StartupState offered() {
    StartupState state;
    state.installed_version = "0.2.3";
    state.installed_program = "C:\\Zelto\\zelto.exe";
    state.release = offered_release();
    return state;
  }

  const std::vector<AccessibleElement>& elements() const { return gui_.host.accessible.elements; }
  const std::vector<AccessibleChange>& changes() const { return gui_.host.accessible.changes; }
  // One-based, matching the child numbers in changes, where reorder events carry 0; returns 0 when
  // the element is absent, hence the ASSERT_NE(…, 0) checks.
  int child_of(ScreenElement element) const {
    for (std::size_t i = 0; i < elements().size(); ++i)
      if (elements()[i].key == key(element)) return static_cast<int>(i) + 1;
    return 0;
  }
  // Order-insensitive, for frames where only some of the raised events matter.
  bool has(AccessibleEvent event, int child) const {
    for (const AccessibleChange& c : changes())
      if (c.event == event && c.child == child) return true;
    return false;
  }

  TempFolder appdata_{"a11y-appdata"};
  TempFolder localappdata_{"a11y-localappdata"};
  std::unique_ptr<ScopedEnv> appdata_env_;
  std::unique_ptr<ScopedEnv> localappdata_env_;
  HeadlessGui gui_;
  std::unique_ptr<LauncherApp> app_;
  std::vector<UpdateJob> jobs_;
  int program_starts_ = 0;
};

TEST_F(ScreenElements, EachScreenStateGivesItsElements) {
  // The tail every notes area shares: its value is the rendered notes and its description is
  // empty; each case appends the states after it.
  const std::string notes = " | • Faster start\n• Fix crash |  | ";
  const std::vector<ScreenCase> cases = {
      {"offered update", [](StartupState&) {}, [](LauncherApp&) {},
       "text | Có bản cập nhật mới cho Zelto |  |  | \n"
       "text | Phiên bản hiện tại: v0.2.3 |  |  | \n"
       "text | Mới: v0.2.4 |  |  | \n"
       "text | Bản cập nhật này có gì mới: |  |  | \n"
       "text | 28/11/2026 |  |  | \n"
       "area | Bản cập nhật này có gì mới:" +
           notes + "F*R\n" + "button | Launch Zelto |  | " + launch_hover + " | F\n" +
           "button | Update  v0.2.4 |  | " + update_hover + " | F\n"},
      {"first install", [](StartupState& s) { s.installed_program.reset(); }, [](LauncherApp&) {},
       "text | Cài đặt Zelto |  |  | \n"
       "text | Phiên bản mới nhất sẵn sàng: v0.2.4 |  |  | \n"
       "text | Bản cập nhật này có gì mới: |  |  | \n"
       "text | 28/11/2026 |  |  | \n"
       "area | Bản cập nhật này có gì mới:" +
           notes + "F*R\n" + "button | Update & Cài đặt |  | " + update_hover + " | F\n"},
      {"busy at 40 %", [](StartupState&) {},
       [](LauncherApp& app) {
         app.busy = true;
         app.progress = 0.4f;
         app.status = "Đang tải gói cập nhật... 40%";
       },
       "text | Có bản cập nhật mới cho Zelto |  |  | \n"
       "text | Phiên bản hiện tại: v0.2.3 |  |  | \n"
       "text | Mới: v0.2.4 |  |  | \n"
       "text | Bản cập nhật này có gì mới: |  |  | \n"
       "text | 28/11/2026 |  |  | \n"
       "area | Bản cập nhật này có gì mới:" +
           notes + "F*R\n" + "text | Đang tải gói cập nhật... 40% |  |  | \n" +
           "bar |  | 40% |  | \n" + "button | Launch Zelto |  | " + launch_hover + " | U\n" +
           "button | Đang cập nhật... |  | " + update_hover + " | U\n"},
      {"failed", [](StartupState&) {},
       [](LauncherApp& app) {
         app.status = "Đang tải gói cập nhật...";
         app.error = "Không tải được bản cập nhật: Access is denied. (os error 5)";
       },
       "text | Có bản cập nhật mới cho Zelto |  |  | \n"
       "text | Phiên bản hiện tại: v0.2.3 |  |  | \n"
       "text | Mới: v0.2.4 |  |  | \n"
       "text | Bản cập nhật này có gì mới: |  |  | \n"
       "text | 28/11/2026 |  |  | \n"
       "area | Bản cập nhật này có gì mới:" +
           notes + "F*R\n" +
           "alert | Không tải được bản cập nhật: Access is denied. (os error 5) |  |  | \n" +
           "button | Launch Zelto |  | " + launch_hover + " | F\n" +
           "button | Update  v0.2.4 |  | " + update_hover + " | F\n"},
      {"preview with no release",
       [](StartupState& s) {
         s.release.reset();
         s.preview = true;
       },
       [](LauncherApp&) {},
       "text | Có bản cập nhật mới cho Zelto |  |  | \n"
       "text | Phiên bản hiện tại: v0.2.3 |  |  | \n"
       "text | Mới: Mới |  |  | \n"
       "text | Bản cập nhật này có gì mới: |  |  | \n"
       "area | Bản cập nhật này có gì mới: | Không có kết nối Internet để tải thông tin bản cập "
       "nhật.\nVui lòng kiểm tra lại mạng và thử lại. |  | F*R\n"
       "button | Launch Zelto |  | " +
           launch_hover + " | F\n" + "button | Update |  | " + update_hover + " | U\n"},
  };
  // Each case builds a fresh app, so focus and event history do not carry over between cases.
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartupState state = offered();
    c.startup(state);
    LauncherApp& app = make_app(std::move(state));
    c.fields(app);
    // The fields set after the first frame appear only once this frame draws them.
    gui_.frame(app);
    EXPECT_EQ(listing(elements()), c.expected);

    // Each element where the frame drew it, inside the window, in reading
    // order: below the one before, or on its row and to its right.
    for (std::size_t i = 0; i < elements().size(); ++i) {
      const AccessibleRect& r = elements()[i].rect;
      SCOPED_TRACE(elements()[i].name + elements()[i].value);
      EXPECT_GT(r.right - r.left, 0.0f);
      EXPECT_GT(r.bottom - r.top, 0.0f);
      EXPECT_GE(r.left, 0.0f);
      EXPECT_GE(r.top, 0.0f);
      EXPECT_LE(r.right, 540.0f);
      EXPECT_LE(r.bottom, 450.0f);
      if (i == 0) continue;
      const AccessibleRect& before = elements()[i - 1].rect;
      // The half-pixel tolerance absorbs rounding: an element whose top is 99.7 under one ending
      // at 100 still counts as below.
      const bool below = r.top >= before.bottom - 0.5f;
      const bool same_row_right = r.top < before.bottom && r.left >= before.right - 0.5f;
      EXPECT_TRUE(below || same_row_right) << "out of reading order";
    }
  }
}

TEST_F(ScreenElements, ButtonsSitWhereTheyAreDrawn) {
  make_app(offered());
  const ScreenItems& drawn = app_->last_screen();
  // The update button's element rectangle must equal the drawn item's rectangle exactly, edge for
  // edge.
  const AccessibleRect& update = elements()[child_of(ScreenElement::update_button) - 1].rect;
  EXPECT_EQ(update, (AccessibleRect{drawn.update_button->min.x, drawn.update_button->min.y,
                                    drawn.update_button->max.x, drawn.update_button->max.y}));
  const AccessibleRect& bar_less = elements()[child_of(ScreenElement::notes) - 1].rect;
  // The notes element lies strictly inside the drawn notes frame, not on its edges.
  EXPECT_GT(bar_less.top, drawn.notes_frame->min.y) << "the notes text, inside its frame";
  EXPECT_LT(bar_less.bottom, drawn.notes_frame->max.y);
}

TEST_F(ScreenElements, PercentIsTheShownBarRounded) {
  // Rounded to the nearest percent and clamped: 0.576 gives 57.6, shown as 58%; -0.5 gives 0% and
  // 7.0 gives 100%.
  EXPECT_EQ(percent_text(0.0f), "0%");
  EXPECT_EQ(percent_text(0.25f), "25%");
  EXPECT_EQ(percent_text(0.576f), "58%");
  EXPECT_EQ(percent_text(1.0f), "100%");
  EXPECT_EQ(percent_text(-0.5f), "0%") << "the bar is drawn limited to 0..1";
  EXPECT_EQ(percent_text(7.0f), "100%");
}

// Tab and Shift+Tab: each move is one focus event on the newly focused child.
TEST_F(ScreenElements, FocusMovesAreAnnounced) {
  LauncherApp& app = make_app(offered());
  gui_.frame(app);
  // changes() holds only the latest frame's events, so a frame with no input must raise none.
  EXPECT_TRUE(changes().empty()) << "nothing changed";
  // press_key's focus event falls in the first of its two frames, so the second Tab is pushed by
  // hand and drawn in one frame to catch its event.
  gui_.press_key(app, Key::tab);
  // press_key draws two frames; the move happened in the first.
  gui_.host.keys.push(KeyPress{Key::tab});
  gui_.frame(app);
  EXPECT_EQ(changes(), (std::vector<AccessibleChange>{
                           {AccessibleEvent::focus, child_of(ScreenElement::launch_button)}}));
  EXPECT_TRUE(elements()[child_of(ScreenElement::launch_button) - 1].focused);
  EXPECT_FALSE(elements()[child_of(ScreenElement::notes) - 1].focused);
  // The true marks Shift, moving focus back, which lands on the update button.
  gui_.host.keys.push(KeyPress{Key::tab, true});
  gui_.frame(app);
  EXPECT_EQ(changes(), (std::vector<AccessibleChange>{
                           {AccessibleEvent::focus, child_of(ScreenElement::update_button)}}));
}

// Pressed through assistive technology, the update button starts the update
// as a click does: the status block appears, both buttons turn unavailable,
// the label changes, the focus leaves the button; then the worker's progress
// changes the status and the bar, and a failure is an alert.
TEST_F(ScreenElements, PressingUpdateAndWhatFollowsIsAnnounced) {
  LauncherApp& app = make_app(offered());
  gui_.press_key(app, Key::tab);  // the focus on the update button
  // A press delivered by key, as assistive technology delivers it, while the update button has
  // focus.
  gui_.host.accessible_presses.push_back(key(ScreenElement::update_button));
  gui_.frame(app);
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_TRUE(app.busy);
  // The press was handled in the frame before; this frame lays out the status block and the bar.
  gui_.frame(app);  // the frame that shows the update running
  const int status = child_of(ScreenElement::status);
  const int bar = child_of(ScreenElement::progress);
  const int launch = child_of(ScreenElement::launch_button);
  const int update = child_of(ScreenElement::update_button);
  ASSERT_NE(status, 0);
  ASSERT_NE(bar, 0);
  // The bar already shows 8% right after the press, before the worker reports anything.
  EXPECT_EQ(elements()[bar - 1].value, "8%");
  // Expected order: a whole-window reorder (child 0) for the inserted status and bar, state
  // changes for both buttons, the update button's new label, then focus moving to the notes
  // because the focused button became unavailable.
  EXPECT_EQ(changes(), (std::vector<AccessibleChange>{
                           {AccessibleEvent::reorder, 0},
                           {AccessibleEvent::state_change, launch},
                           {AccessibleEvent::state_change, update},
                           {AccessibleEvent::name_change, update},
                           {AccessibleEvent::focus, child_of(ScreenElement::notes)},
                       }));
  EXPECT_TRUE(elements()[update - 1].unavailable);

  // Sending on the job's event channel acts as the worker; the new status text is a name change
  // and 0.58 shows as 58%.
  jobs_.back().events.send(ProgressEvent{"Đang kiểm tra gói cập nhật...", 0.58f});
  gui_.frame(app);
  EXPECT_EQ(changes(), (std::vector<AccessibleChange>{{AccessibleEvent::name_change, status},
                                                      {AccessibleEvent::value_change, bar}}));
  EXPECT_EQ(elements()[bar - 1].value, "58%");

  // The failure replaces the status block with the error element; only the events that matter are
  // checked, with has().
  jobs_.back().events.send(FailedEvent{"Mã SHA-256 không khớp."});
  gui_.frame(app);
  const int error = child_of(ScreenElement::error);
  ASSERT_NE(error, 0);
  EXPECT_EQ(elements()[error - 1].name, "Mã SHA-256 không khớp.");
  EXPECT_TRUE(has(AccessibleEvent::reorder, 0));
  EXPECT_TRUE(has(AccessibleEvent::alert, error));
  EXPECT_TRUE(has(AccessibleEvent::state_change, child_of(ScreenElement::update_button)));
  gui_.frame(app);
  // A further frame raises nothing, so the alert is raised once and not on every frame the error
  // shows.
  EXPECT_TRUE(changes().empty()) << "the alert is raised once";
}

TEST_F(ScreenElements, APressOnADisabledButtonDoesNothing) {
  StartupState state = offered();
  // With no release the update button is disabled, so its press must start no job, set no error
  // and raise no events over two frames.
  state.release.reset();  // the update button disabled
  LauncherApp& app = make_app(std::move(state));
  gui_.host.accessible_presses.push_back(key(ScreenElement::update_button));
  gui_.frame(app);
  gui_.frame(app);
  EXPECT_TRUE(jobs_.empty());
  EXPECT_FALSE(app.error);
  EXPECT_TRUE(changes().empty());

  // The launch button is enabled: pressed, it starts the program as a click does.
  gui_.host.accessible_presses.push_back(key(ScreenElement::launch_button));
  // The start happens in this frame; the error element with the app's prefix and the stub's
  // message appears in the next one.
  gui_.frame(app);
  EXPECT_EQ(program_starts_, 1);
  gui_.frame(app);
  const int error = child_of(ScreenElement::error);
  ASSERT_NE(error, 0);
  EXPECT_EQ(elements()[error - 1].name, "Không mở được Zelto: Access is denied. (os error 5)");
  EXPECT_TRUE(has(AccessibleEvent::alert, error));
}

}  // namespace
}  // namespace zelto
