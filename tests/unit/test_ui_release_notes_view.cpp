// Release notes of the longest lengths a release may carry, in the real
// window's frames without a window or graphics device: they open, scroll to
// the end and back, show text in the whole notes area at every position, keep
// the scroll range of one wrapped label, and draw only what can be seen.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "support/headless_gui.hpp"
#include "support/release_bodies.hpp"
#include "ui/fonts.hpp"
#include "ui/launcher_app.hpp"
#include "ui/release_notes.hpp"
#include "ui/window_glyphs.hpp"

namespace zelto {
namespace {

ImGuiWindow* notes_scroll_window() {
  for (ImGuiWindow* window : GImGui->Windows) {
    if (std::string(window->Name).find("notes_scroll") != std::string::npos) return window;
  }
  return nullptr;
}

LauncherActions inert_actions() {
  LauncherActions actions;
  actions.start_worker = [](UpdateJob) { return Status<>::fail("not in this test"); };
  actions.start_program = [](const std::string&) { return Status<>::fail("not in this test"); };
  return actions;
}

struct LongNotes {
  const char* name;
  std::string body;
};

class LongReleaseNotes : public ::testing::TestWithParam<LongNotes> {
 protected:
  void SetUp() override {
    GitHubRelease release;
    release.tag_name = "v0.2.4";
    release.published_at = "2026-11-28T07:30:00Z";
    release.body = GetParam().body;
    StartupState state{"0.2.3", std::string("C:\\Zelto\\zelto.exe"), release, false};
    Fonts fonts = load_fonts(window_glyph_needs(state));
    app_ = std::make_unique<LauncherApp>(std::move(state), std::move(fonts), inert_actions());
    app_->set_scale(1.0f);
    notes_ = notes_text(app_->release);
    for (int i = 0; i < 3; ++i) gui_.frame(*app_);  // the scroll bar settles
    window_ = notes_scroll_window();
    ASSERT_NE(window_, nullptr);
  }

  void scroll_to(float y) {
    ImGui::SetScrollY(window_, y);
    gui_.frame(*app_);
    gui_.frame(*app_);
  }

  // What the last frame drew in the notes area: glyph tops and their count.
  void expect_text_throughout() {
    const ImRect area = window_->InnerClipRect;
    const ImDrawList& list = *window_->DrawList;
    const float line = app_->fonts().get(13.5f)->FontSize;
    float top = area.Max.y;
    float bottom = area.Min.y;
    int inside = 0;
    for (const ImDrawVert& v : list.VtxBuffer) {
      if (v.pos.y < area.Min.y || v.pos.y > area.Max.y) continue;
      ++inside;
      EXPECT_EQ(v.col, IM_COL32(220, 220, 220, 255));
      top = std::min(top, v.pos.y);
      bottom = std::max(bottom, v.pos.y);
    }
    EXPECT_GT(inside, 400) << "the area holds text";
    EXPECT_LE(top, area.Min.y + line) << "from its top";
    EXPECT_GE(bottom, area.Max.y - 2.0f * line) << "to its bottom";
    // Only what can be seen: a few rows of glyphs, not the whole text.
    EXPECT_LT(list.VtxBuffer.Size, 4 * 4000);
  }

  testing::HeadlessGui gui_;
  std::unique_ptr<LauncherApp> app_;
  std::string notes_;
  ImGuiWindow* window_ = nullptr;
};

TEST_P(LongReleaseNotes, ScrollRangeIsThatOfTheWholeWrappedText) {
  // The toolkit's own height of the notes wrapped at the area's width.
  const ImFont* font = app_->fonts().get(13.5f);
  const float text_height =
      font->CalcTextSizeA(font->FontSize, FLT_MAX, window_->WorkRect.GetWidth(), notes_.c_str(),
                          notes_.c_str() + notes_.size())
          .y;
  EXPECT_TRUE(window_->ScrollbarY);
  // The toolkit rounds a window's content size down to whole pixels.
  EXPECT_FLOAT_EQ(window_->ScrollMax.y, std::floor(text_height) - window_->InnerRect.GetHeight());
}

TEST_P(LongReleaseNotes, ShowTextFromTheTopToTheEndAndBack) {
  const float end = window_->ScrollMax.y;
  ASSERT_GT(end, 1000.0f);
  for (float y : {0.0f, 0.25f * end, 0.5f * end + 7.0f, end - 1.0f, end, 0.5f * end, 0.0f}) {
    SCOPED_TRACE(::testing::Message() << "scrolled to " << y << " of " << end);
    scroll_to(y);
    EXPECT_FLOAT_EQ(window_->Scroll.y, std::floor(y));
    expect_text_throughout();
  }
}

// Without a button focused, the scroll keys move the notes: a line of text,
// a page that keeps one line in view, and either end.
TEST_P(LongReleaseNotes, TheScrollKeysMoveTheNotes) {
  // The toolkit's line with spacing, in the notes' font.
  const float line = app_->fonts().get(notes_font_pt)->FontSize + ImGui::GetStyle().ItemSpacing.y;
  const float page = window_->Size.y - line;
  const float end = window_->ScrollMax.y;
  ASSERT_GT(end, 2.0f * page);

  gui_.press_key(*app_, Key::down);
  EXPECT_NEAR(window_->Scroll.y, line, 1.0f);
  // A held key scrolls on at every repeat, as in every scrolling view.
  KeyPress repeat;
  repeat.key = Key::down;
  repeat.repeat = true;
  gui_.type(*app_, {repeat});
  gui_.frame(*app_);
  EXPECT_NEAR(window_->Scroll.y, 2.0f * line, 2.0f);
  gui_.press_key(*app_, Key::up);
  EXPECT_NEAR(window_->Scroll.y, line, 2.0f);
  gui_.press_key(*app_, Key::page_down);
  EXPECT_NEAR(window_->Scroll.y, line + page, 3.0f);  // each step is rounded
  gui_.press_key(*app_, Key::up);
  EXPECT_NEAR(window_->Scroll.y, page, 4.0f);
  gui_.press_key(*app_, Key::end);
  EXPECT_FLOAT_EQ(window_->Scroll.y, end);
  gui_.press_key(*app_, Key::page_up);
  EXPECT_NEAR(window_->Scroll.y, end - page, 1.0f);
  gui_.press_key(*app_, Key::home);
  EXPECT_FLOAT_EQ(window_->Scroll.y, 0.0f);
  expect_text_throughout();

  // With a button focused the same keys leave the notes alone.
  gui_.press_key(*app_, Key::tab);
  gui_.press_key(*app_, Key::page_down);
  gui_.press_key(*app_, Key::end);
  EXPECT_FLOAT_EQ(window_->Scroll.y, 0.0f);
}

TEST_P(LongReleaseNotes, TheMouseWheelScrollsTheNotes) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = app_->last_screen().notes_frame->center();
  for (int i = 0; i < 5; ++i) {
    io.MouseWheel = -1.0f;
    gui_.frame(*app_);
  }
  io.MouseWheel = 0.0f;
  gui_.frame(*app_);
  EXPECT_GT(window_->Scroll.y, 100.0f);
  expect_text_throughout();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, LongReleaseNotes,
    ::testing::Values(LongNotes{"body125000", testing::long_release_body(125000)},
                      LongNotes{"paragraph26000", testing::single_paragraph(26000)}),
    [](const ::testing::TestParamInfo<LongNotes>& info) { return std::string(info.param.name); });

TEST(ReleaseNotesView, AReplacedReleaseShowsItsOwnNotes) {
  // The notes are cleaned once, but never kept for another release.
  testing::HeadlessGui gui;
  GitHubRelease release;
  release.tag_name = "v0.2.4";
  release.body = testing::long_release_body(3000);
  StartupState state{"0.2.3", std::string("C:\\Zelto\\zelto.exe"), release, false};
  LauncherApp app(std::move(state), Fonts{}, inert_actions());
  app.set_scale(1.0f);
  gui.frame(app);
  gui.frame(app);
  ASSERT_NE(notes_scroll_window(), nullptr);
  EXPECT_GT(notes_scroll_window()->ScrollMax.y, 0.0f);

  app.release->body = "- Faster start";
  gui.frame(app);
  gui.frame(app);
  EXPECT_EQ(notes_scroll_window()->ScrollMax.y, 0.0f) << "one short line needs no scrolling";
}

}  // namespace
}  // namespace zelto
