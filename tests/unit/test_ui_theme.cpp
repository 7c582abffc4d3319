/*
 * Checks that applying the theme twice at scale 2 gives sizes scaled once from the dark scheme and
 * fixed colours, with nothing compounding across calls.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "support/headless_gui.hpp"
#include "ui/theme.hpp"

namespace zelto {
namespace {

using testing::HeadlessGui;

TEST(Theme, ColoursAndScaleDoNotCompound) {
  HeadlessGui gui;
  apply_theme(2.0f);
  apply_theme(2.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGuiStyle dark;
  ImGui::StyleColorsDark(&dark);
  // Twice the dark scheme's padding, not four times, after two calls.
  EXPECT_FLOAT_EQ(style.WindowPadding.x, dark.WindowPadding.x * 2.0f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_WindowBg].x, 28.0f / 255.0f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_FrameBgActive].y, 147.0f / 255.0f);
  // Buttons keep the dark scheme's own fill.
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Button].z, dark.Colors[ImGuiCol_Button].z);
}

}  // namespace
}  // namespace zelto
