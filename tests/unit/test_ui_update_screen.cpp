/*
 * Draws the update screen alone through ScreenOnly, a ShellApp holding a ScreenState and an
 * optional release, and checks hover texts, the colours drawn inside each button, the progress bar
 * geometry, disabled alpha and scaling. On each frame run_frame points the state at the owned
 * release and notes text, draws, and keeps the returned item rectangles. The fixture's draw
 * replaces the screen, sets scale 1 and draws one frame; tests then change fields and draw again
 * to see the effect.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "release/github_release.hpp"
#include "shell/window_shell.hpp"
#include "support/drawn_colours.hpp"
#include "support/headless_gui.hpp"
#include "support/ui_release.hpp"
#include "ui/fonts.hpp"
#include "ui/release_notes_view.hpp"
#include "ui/theme.hpp"
#include "ui/update_screen.hpp"
#include "update/fetch/progress_steps.hpp"

namespace zelto {
namespace {

using testing::colours_within;
using testing::HeadlessGui;
using testing::opaque;
using testing::release_with_assets;

// The screen alone, drawn from a state the test sets, as the window's frame
// draws it: no application, no worker, no files.
class ScreenOnly : public ShellApp {
 public:
  ScreenOnly(ScreenState initial, std::optional<GitHubRelease> shown)
      : state(std::move(initial)), release(std::move(shown)) {}

  // Fonts are rebuilt at the new scale, cached note layouts measured at the old scale are
  // forgotten, and the theme is reapplied, so every size follows the scale.
  void set_scale(float scale) override {
    scale_ = scale;
    fonts_.build(scale_);
    notes_.forget_layouts();
    apply_theme(scale_);
  }
  void run_frame(GuiHost& host) override {
    (void)host;
    // The state holds pointers into this object, so tests can swap release between frames; the
    // state must not outlive the screen.
    state.release = &release;
    state.notes_text = &notes_.text();
    last_screen_ = draw_update_screen(state, notes_, fonts_, scale_);
  }
  const ScreenItems& last_screen() const { return last_screen_; }

  ScreenState state;
  std::optional<GitHubRelease> release;

 private:
  Fonts fonts_;
  ReleaseNotesView notes_;
  float scale_ = 1.0f;
  ScreenItems last_screen_;
};

class UpdateScreen : public ::testing::Test {
 protected:
  // The screen at scale 1 after its first frame.
  ScreenOnly& draw(ScreenState state,
                   std::optional<GitHubRelease> release = release_with_assets()) {
    // Each call replaces the previous screen, so earlier references to it dangle.
    screen_ = std::make_unique<ScreenOnly>(std::move(state), std::move(release));
    screen_->set_scale(1.0f);
    gui_.frame(*screen_);
    return *screen_;
  }

  // Only the install fields; the release comes from draw's default argument.
  static ScreenState installed_with_release() {
    ScreenState state;
    state.program_installed = true;
    state.installed_version = "0.2.3";
    return state;
  }

  // What the screen shows once the update button was clicked.
  void start_update(ScreenOnly& screen) {
    screen.state.busy = true;
    // The state a click on the update button produces: busy, the bar at the clicked step, and a
    // download status.
    screen.state.progress = progress_step::clicked;
    screen.state.status = "Đang tải phiên bản v0.2.4...";
    gui_.frame(screen);
  }

  HeadlessGui gui_;
  std::unique_ptr<ScreenOnly> screen_;
};

// Whether the pointer resting on `rect` brings up a hover text.
bool hover_text_shown(HeadlessGui& gui, ShellApp& app, const ItemRect& rect) {
  // True only when the toolkit's first tooltip window was active after the pointer rested at the
  // item's centre.
  gui.hover(app, rect.center());
  gui.frame(app);
  const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  return tooltip != nullptr && tooltip->WasActive;
}

TEST_F(UpdateScreen, EnabledButtonsExplainThemselvesOnHover) {
  ScreenOnly& screen = draw(installed_with_release());
  EXPECT_TRUE(hover_text_shown(gui_, screen, *screen.last_screen().launch_button));
  EXPECT_TRUE(hover_text_shown(gui_, screen, *screen.last_screen().update_button));

  // With no release the update button is disabled and shows no hover text.
  ScreenOnly& disabled = draw(installed_with_release(), std::nullopt);
  EXPECT_FALSE(hover_text_shown(gui_, disabled, *disabled.last_screen().update_button));
}

TEST_F(UpdateScreen, ButtonsDrawTheirFillsBordersAndLabels) {
  // Exactly these three colours inside the launch button: its fill, its border and its label.
  const std::set<ImU32> launch = {opaque(48, 50, 58), opaque(75, 78, 90), opaque(235, 235, 235)};
  const ImU32 update_label = opaque(18, 18, 20);
  // The update button has no border of its own (the dark scheme gives buttons
  // none); disabled, it keeps the darker fill under the toolkit's dimming.
  struct Case {
    bool offline;
    bool busy;
    std::set<ImU32> update;
  };
  // Offline and busy both give the darker fill; only an available update is orange.
  const std::vector<Case> cases = {
      {false, false, {opaque(247, 147, 30), update_label}},
      {true, false, {opaque(120, 85, 45), update_label}},
      {false, true, {opaque(120, 85, 45), update_label}},
  };
  ScreenOnly& screen = draw(installed_with_release());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offline " << c.offline << ", busy " << c.busy);
    screen.release = c.offline ? std::nullopt : std::optional(release_with_assets());
    screen.state.busy = c.busy;
    gui_.frame(screen);
    const ScreenItems items = screen.last_screen();
    ASSERT_TRUE(items.launch_button && items.update_button);
    EXPECT_EQ(colours_within(*items.launch_button), launch);
    EXPECT_EQ(colours_within(*items.update_button), c.update);
  }
}

TEST_F(UpdateScreen, ProgressBarTakesTheFullWidth) {
  ScreenOnly& screen = draw(installed_with_release());
  EXPECT_FALSE(screen.last_screen().progress_bar);
  start_update(screen);
  const auto bar = screen.last_screen().progress_bar;
  ASSERT_TRUE(bar);
  // A 22-pixel margin on each side of the 540-wide window and a height of 8.
  EXPECT_FLOAT_EQ(bar->min.x, 22.0f);
  EXPECT_FLOAT_EQ(bar->max.x, 540.0f - 22.0f);
  EXPECT_FLOAT_EQ(bar->max.y - bar->min.y, 8.0f);
}

// Disabled, the update button keeps its fill exactly, opaque; the disabled
// look shows in its label, drawn at the toolkit's disabled alpha. The launch
// button is dimmed as a whole.
TEST_F(UpdateScreen, DisabledUpdateButtonKeepsItsExactFill) {
  ScreenOnly& screen = draw(installed_with_release());
  screen.state.busy = true;
  gui_.frame(screen);
  const ScreenItems items = screen.last_screen();
  ASSERT_TRUE(items.update_button && items.launch_button);
  // DisabledAlpha converted to 0–255 and rounded, to compare with vertex alphas.
  const int dimmed = static_cast<int>(ImGui::GetStyle().DisabledAlpha * 255.0f + 0.5f);
  std::set<ImU32> update_alphas_of_fill, update_alphas_of_label, launch_alphas_of_fill;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      const ImU32 colour = v.col & ~IM_COL32_A_MASK;
      const ImU32 alpha = v.col >> IM_COL32_A_SHIFT;
      // Fully transparent vertices carry no visible colour and are skipped.
      if (alpha == 0) continue;  // the outer edge of anti-aliased shapes
      auto inside = [&](const ItemRect& r) {
        return v.pos.x >= r.min.x && v.pos.x <= r.max.x && v.pos.y >= r.min.y && v.pos.y <= r.max.y;
      };
      if (inside(*items.update_button) && colour == opaque(120, 85, 45))
        update_alphas_of_fill.insert(alpha);
      if (inside(*items.update_button) && colour == opaque(18, 18, 20))
        update_alphas_of_label.insert(alpha);
      if (inside(*items.launch_button) && colour == opaque(48, 50, 58))
        launch_alphas_of_fill.insert(alpha);
    }
  }
  // The update fill stays fully opaque, while its label and the launch fill are drawn at the
  // disabled alpha.
  EXPECT_EQ(update_alphas_of_fill, (std::set<ImU32>{255}));
  EXPECT_EQ(update_alphas_of_label, (std::set<ImU32>{static_cast<ImU32>(dimmed)}));
  EXPECT_EQ(launch_alphas_of_fill, (std::set<ImU32>{static_cast<ImU32>(dimmed)}));
}

TEST_F(UpdateScreen, ScaleMultipliesEverySize) {
  ScreenOnly& screen = draw(installed_with_release());
  // The display is doubled along with the scale, so the layout keeps the same proportions at 1080
  // by 900.
  ImGui::GetIO().DisplaySize = ImVec2(1080.0f, 900.0f);
  screen.set_scale(2.0f);
  gui_.frame(screen);
  const ScreenItems items = screen.last_screen();
  ASSERT_TRUE(items.update_button);
  // Height 84 and a right margin of 44 are twice the scale-1 values; the launch width is doubled
  // from 0.44 × (496 − 14).
  EXPECT_FLOAT_EQ(items.update_button->max.y - items.update_button->min.y, 84.0f);
  EXPECT_FLOAT_EQ(items.launch_button->max.x - items.launch_button->min.x,
                  2.0f * 0.44f * (496.0f - 14.0f));
  EXPECT_FLOAT_EQ(items.update_button->max.x, 1080.0f - 44.0f);
}

}  // namespace
}  // namespace zelto
