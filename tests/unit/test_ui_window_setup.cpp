/*
 * Checks the startup pieces of the launcher window. The embedded icon and logo images must decode
 * to square RGBA badges, and non-PNG bytes must be refused. It also checks the window options, the
 * choice of a system font from the Windows folder, and font rasterising at a display scale. Theme
 * scaling must not compound, and create_app must move the startup state into the app while leaving
 * font building until set_scale. Font tests skip when no TrueType file is available.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "icon_png.hpp"
#include "logo_png.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "main/window_setup.hpp"
#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "support/test_fonts.hpp"
#include "ui/fonts.hpp"
#include "ui/launcher_app.hpp"
#include "ui/png_image.hpp"
#include "ui/theme.hpp"

namespace zelto {
namespace {

using testing::HeadlessGui;
using testing::ScopedEnv;
using testing::TempFolder;

// Returns the four RGBA bytes of pixel (x, y) from a row-major buffer. The offset is (y * width +
// x) * 4, widened to size_t before the multiply; for example, x=128, y=23 in a 256-wide image
// gives (23*256+128)*4 = 24064.
const unsigned char* pixel(const RgbaImage& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// Both images are checked the same way: the icon at 256 px and the logo at 128 px. Probe positions
// are scaled from the size, so one set of expectations covers both.
TEST(BuiltInImages, DecodeToTheBadge) {
  for (const auto& [bytes, size] :
       {std::pair{assets::icon_png(), 256}, std::pair{assets::logo_png(), 128}}) {
    const auto image = decode_png(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, size);
    EXPECT_EQ(image->height, size);
    // The buffer must hold exactly width*height*4 bytes before pixel() indexes into it, which is
    // why this is ASSERT rather than EXPECT.
    ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(size) * size * 4);
    // Byte 3 is alpha, so 0 means a fully transparent corner.
    EXPECT_EQ(pixel(*image, 0, 0)[3], 0) << "transparent corner";
    // Inside the rim, between the orbits: the orange disc.
    const unsigned char* orange = pixel(*image, size / 2, size * 9 / 100);
    // The row size*9/100 uses integer division: 23 for 256 px and 11 for 128 px.
    EXPECT_EQ(orange[0], 255);
    EXPECT_EQ(orange[1], 174);
    EXPECT_EQ(orange[2], 78);
    EXPECT_EQ(orange[3], 255);
    // The monogram at the centre is black.
    const unsigned char* centre = pixel(*image, size / 2, size / 2);
    // A summed RGB under 60 accepts any near-black anti-aliased shade rather than one exact
    // colour.
    EXPECT_LT(centre[0] + centre[1] + centre[2], 60);
  }
}

TEST(BuiltInImages, NonPngBytesAreRefused) {
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  // A short byte run and an empty span both yield an empty result rather than a partial image.
  EXPECT_FALSE(decode_png(junk));
  EXPECT_FALSE(decode_png({}));
}

TEST(WindowOptions, TitleSizesAndIcon) {
  // The installed flag only changes the title; the sizes and the 256-px icon are read from the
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

TEST(SystemFont, CandidatesComeFromWindir) {
  // Building the expected path with join_path keeps the test independent of the host's separator.
  const std::string fonts = platform::join_path("D:\\Win", "Fonts");
  EXPECT_EQ(system_font_candidates(std::string("D:\\Win")),
            (std::vector<std::string>{platform::join_path(fonts, "segoeui.ttf"),
                                      platform::join_path(fonts, "tahoma.ttf"),
                                      platform::join_path(fonts, "arial.ttf")}));
  // With no WINDIR value, the candidates fall back to C:\Windows, and segoeui.ttf comes first.
  EXPECT_EQ(system_font_candidates(std::nullopt)[0],
            platform::join_path(platform::join_path("C:\\Windows", "Fonts"), "segoeui.ttf"));
}

TEST(SystemFont, FirstUsableFontWins) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempFolder dir("ui-fonts");
  const std::string missing = platform::join_path(dir.path(), "segoeui.ttf");
  const std::string empty = dir.write("tahoma.ttf", "");
  const std::string text = dir.write("text.ttf", "not a font at all\n");
  const std::string arial = dir.write("arial.ttf", *dejavu);
  const std::string other = dir.write("other.ttf", *dejavu);

  // A missing file, an empty file and a text file are each passed over. The first candidate whose
  // bytes load as a font is returned with both its path and its contents.
  auto chosen = first_usable_font({missing, empty, text, arial, other});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, arial);
  EXPECT_EQ(chosen->bytes, *dejavu);

  // Two equally valid fonts: list order alone decides, so the first listed wins.
  chosen = first_usable_font({other, arial});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, other);

  // When no candidate is usable, the result is empty rather than an error.
  EXPECT_FALSE(first_usable_font({missing, empty, text}));
}

TEST(SystemFont, SegoeUiIsPreferredInTheWindowsFolder) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempFolder windir("ui-windir");
  ASSERT_TRUE(platform::create_directories(platform::join_path(windir.path(), "Fonts")));
  const std::string fonts = platform::join_path(windir.path(), "Fonts");
  // The same font three times, told apart by one trailing byte each.
  for (const char* name : {"segoeui.ttf", "tahoma.ttf", "arial.ttf"}) {
    (void)platform::write_file_atomic(platform::join_path(fonts, name), *dejavu + name[0]);
  }
  // Each copy ends in its name's first letter ('s', 't', 'a'), so the last byte shows which file
  // was picked.
  auto chosen = first_usable_font(system_font_candidates(windir.path()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->bytes.back(), 's');

  (void)platform::write_file_atomic(platform::join_path(fonts, "segoeui.ttf"), "");
  // After segoeui.ttf is emptied it is no longer usable, and the next candidate, tahoma.ttf, is
  // chosen.
  chosen = first_usable_font(system_font_candidates(windir.path()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->bytes.back(), 't');
}

// A real TrueType file, when the machine has one, is rasterised at every
// size with the Vietnamese letters and the symbols the screen writes.
TEST(SystemFont, BuildsEverySizeAtTheScale) {
  std::optional<FontFile> file;
  // Known DejaVu locations are tried first, then a Windows font path; the test is skipped only if
  // none loads.
  for (const std::string& path : testing::test_font_paths(testing::dejavu_sans)) {
    file = first_usable_font({path});
    if (file) break;
  }
  if (!file) file = first_usable_font({"C:\\windows\\Fonts\\tahoma.ttf"});
  if (!file) GTEST_SKIP() << "no TrueType font on this machine";

  HeadlessGui gui;
  Fonts fonts(file);
  fonts.build(1.5f);
  ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, static_cast<int>(std::size(font_sizes_pt)));
  for (float points : font_sizes_pt) {
    ImFont* font = fonts.get(points);
    ASSERT_NE(font, nullptr);
    // Each built font's pixel size is its point size times the build scale, e.g. 20 pt at 1.5
    // gives 30.
    EXPECT_FLOAT_EQ(font->FontSize, points * 1.5f) << points;
    // Vietnamese letters, bullet, arrow, and the dash and quote of release notes.
    for (ImWchar c : {ImWchar{0x1EC7} /* ệ */, ImWchar{0x0111} /* đ */, ImWchar{0x2022},
                      ImWchar{0x2192}, ImWchar{0x2014} /* — */, ImWchar{0x2019} /* ’ */}) {
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << points << " U+" << std::hex << c;
    }
  }
  // The nearest size is found for a size that is not built.
  EXPECT_EQ(fonts.get(19.0f), fonts.get(20.0f));

  // Rebuilding for another scale replaces the atlas instead of adding to it.
  fonts.build(1.0f);
  // The atlas still holds one font per listed size after a second build.
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, static_cast<int>(std::size(font_sizes_pt)));
  EXPECT_FLOAT_EQ(fonts.get(13.5f)->FontSize, 13.5f);
}

TEST(SystemFont, WithoutAFileTheToolkitFontIsUsed) {
  HeadlessGui gui;
  Fonts fonts;
  fonts.build(2.0f);
  ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  // Without a font file the toolkit font is used, yet it still follows the scale: 20 pt at 2.0
  // gives 40.
  EXPECT_FLOAT_EQ(fonts.get(20.0f)->FontSize, 40.0f);
}

TEST(Theme, ColoursAndScaleDoNotCompound) {
  HeadlessGui gui;
  // Applying twice must give the same result as once: padding is the dark default times 2, not
  // times 4.
  apply_theme(2.0f);
  apply_theme(2.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGuiStyle dark;
  ImGui::StyleColorsDark(&dark);
  EXPECT_FLOAT_EQ(style.WindowPadding.x, dark.WindowPadding.x * 2.0f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_WindowBg].x, 28.0f / 255.0f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_FrameBgActive].y, 147.0f / 255.0f);
  // Buttons keep the dark scheme's own fill.
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Button].z, dark.Colors[ImGuiCol_Button].z);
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
  // WINDIR points at a folder that does not exist while the app is created.
  ScopedEnv windir("WINDIR", std::string("/nonexistent-windir"));
  auto shell_app = create_app(gui.host, state);
  // create_app returns the shell interface; the cast confirms the concrete type before its fields
  // are read.
  auto* app = dynamic_cast<LauncherApp*>(shell_app.get());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->installed_version, "1.2.0");
  EXPECT_EQ(app->installed_program, state.installed_program);
  EXPECT_EQ(app->release, state.release);
  EXPECT_TRUE(app->preview);
  EXPECT_FALSE(app->logo);
  EXPECT_FALSE(app->events);
  EXPECT_EQ(app->status, "");
  EXPECT_FALSE(app->error);
  EXPECT_EQ(app->progress, 0.0f);
  EXPECT_FALSE(app->busy);
  // Nothing is rasterised before the shell gives the scale: the fonts are
  // built once, at the size they are drawn.
  EXPECT_FALSE(ImGui::GetIO().Fonts->IsBuilt());
  // set_scale is what triggers the first font build.
  app->set_scale(1.0f);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

}  // namespace
}  // namespace zelto
