/*
 * Tests the window setup. window_options gives the title for an installed copy or a first
 * installation, the fixed size and minimum size, and a 256 by 256 icon. create_app moves a
 * StartupState into a new LauncherApp inside a headless GUI.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "main/window_setup.hpp"
#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "ui/launcher_app.hpp"

namespace zelto {
namespace {

using testing::HeadlessGui;
using testing::ScopedEnv;

TEST(WindowOptions, TitleSizesAndIcon) {
  // Only the title depends on whether a copy is installed; the sizes and icon are checked on the
  // installed variant.
  const WindowOptions installed = window_options(true);
  EXPECT_EQ(installed.title, "Zelto Update");
  EXPECT_EQ(window_options(false).title, "Cài đặt Zelto");
  EXPECT_FLOAT_EQ(installed.width, 540.0f);
  EXPECT_FLOAT_EQ(installed.height, 450.0f);
  EXPECT_FLOAT_EQ(installed.min_width, 480.0f);
  EXPECT_FLOAT_EQ(installed.min_height, 390.0f);
  ASSERT_TRUE(installed.icon);
  EXPECT_EQ(installed.icon->width, 256);
  EXPECT_EQ(installed.icon->height, 256);
}

TEST(CreateApp, MovesTheStartupStateIn) {
  HeadlessGui gui;
  StartupState state;
  state.installed_version = "1.2.0";
  state.installed_program = "C:\\Zelto\\zelto.exe";
  GitHubRelease release;
  release.tag_name = "v1.3.0";
  state.release = release;
  state.preview = true;
  // WINDIR points to a path that does not exist while the app is created, so the app sees no
  // Windows folder.
  ScopedEnv windir("WINDIR", std::string("/nonexistent-windir"));
  auto shell_app = create_app(gui.host, state);
  // create_app returns the shell's base type; the cast confirms the concrete type is LauncherApp
  // before its fields are read.
  auto* app = dynamic_cast<LauncherApp*>(shell_app.get());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->installed_version, "1.2.0");
  EXPECT_EQ(app->installed_program, state.installed_program);
  EXPECT_EQ(app->release, state.release);
  EXPECT_TRUE(app->preview);
  // All per-session state starts empty: no logo or events, no status or error, zero progress and
  // not busy.
  EXPECT_FALSE(app->logo);
  EXPECT_FALSE(app->events);
  EXPECT_EQ(app->status, "");
  EXPECT_FALSE(app->error);
  EXPECT_EQ(app->progress, 0.0f);
  EXPECT_FALSE(app->busy);
  // Nothing is rasterised before the shell gives the scale: the fonts are
  // built once, at the size they are drawn.
  EXPECT_FALSE(ImGui::GetIO().Fonts->IsBuilt());
  app->set_scale(1.0f);
  // set_scale is the call that builds the font atlas.
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

}  // namespace
}  // namespace zelto
