// The process's fallback font files: each read once, whatever is asked later.
#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <optional>
#include <string>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/headless_gui.hpp"
#include "support/test_fonts.hpp"
#include "ui/fallback_font_library.hpp"
#include "ui/fonts.hpp"

namespace zelto {
namespace {

using testing::FontFolder;
using testing::HeadlessGui;

// Reads through the file system, counting each path's reads.
struct CountingReader {
  std::map<std::string, int> reads;
  FallbackFontLibrary::Reader reader() {
    return [this](const std::string& path) -> std::optional<std::string> {
      ++reads[path];
      auto bytes = platform::read_file(path);
      if (!bytes) return std::nullopt;
      return std::move(bytes.value());
    };
  }
};

// U+2FE0 and the next few are unassigned: no font has them.
TEST(FallbackFontLibrary, ACharacterNoFontHasReadsEachFileOnce) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  FontFolder folder;
  // The main font and one candidate share DejaVu's bytes, msyh.ttc holds the CJK font, and
  // malgun.ttf is not a font at all. The unusable file is still expected to be read exactly once.
  folder.put("segoeui.ttf", *dejavu);
  folder.put("seguisym.ttf", *dejavu);
  folder.put("msyh.ttc", *cjk);
  folder.put("malgun.ttf", "not a font\n");

  CountingReader counting;
  FallbackFontLibrary library(counting.reader());
  HeadlessGui gui;
  // Neither the main font nor any candidate covers U+2FE0, so no fallback is chosen, yet the
  // candidates are read while looking.
  Fonts fonts = load_fonts(glyph_needs({}, "- Sửa lỗi \u2FE0"), &library);
  EXPECT_TRUE(fonts.fallbacks().empty());
  fonts.build(1.0f);
  // add_text returns false when no new character was given a font. Later texts and later builds
  // must reuse what the library already read.
  EXPECT_FALSE(fonts.add_text("Lỗi: \u2FE1", &library));
  EXPECT_FALSE(fonts.add_text("Lỗi: \u2FE2\u2FE0", &library));
  fonts.build(2.0f);
  // A second Fonts sharing the same library must not read the files again either.
  Fonts second = load_fonts(glyph_needs({}, "\u2FE3"), &library);

  const std::string msyh = platform::join_path(folder.fonts(), "msyh.ttc");
  EXPECT_EQ(counting.reads[msyh], 1);
  EXPECT_EQ(counting.reads[platform::join_path(folder.fonts(), "malgun.ttf")], 1);
  // count is used here instead of operator[], because operator[] would insert a zero entry that
  // the loop below would report as a failure.
  EXPECT_EQ(counting.reads.count(platform::join_path(folder.fonts(), "segoeui.ttf")), 0u)
      << "the main font is no fallback";
  for (const auto& [path, reads] : counting.reads) EXPECT_EQ(reads, 1) << path;
  // Besides the two paths checked above, at least one other candidate was tried.
  EXPECT_GE(counting.reads.size(), 3u);
}

// Texts that arrive while the window is open (errors from the system, in any
// language) get their letters: the atlas is built again, once per new text.
TEST(FallbackFontLibrary, LaterTextsBringTheirCharactersOnce) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  FontFolder folder;
  folder.put("segoeui.ttf", *dejavu);
  folder.put("msyh.ttc", *cjk);

  CountingReader counting;
  FallbackFontLibrary library(counting.reader());
  HeadlessGui gui;
  Fonts fonts = load_fonts(glyph_needs({"Zelto Update"}, "- Nhanh hơn"), &library);
  EXPECT_TRUE(counting.reads.empty()) << "the main font has every character";
  fonts.build(1.0f);
  ImFont* error_font = fonts.get(12.5f);
  EXPECT_EQ(error_font->FindGlyphNoFallback(U'拒'), nullptr);

  // The first text brings CJK characters that the main font lacks, so add_text returns true. The
  // same text again, or a text made only of characters already added, returns false.
  EXPECT_TRUE(fonts.add_text("Không ghi được tệp: 拒绝访问。", &library));
  EXPECT_FALSE(fonts.add_text("Không ghi được tệp: 拒绝访问。", &library));
  EXPECT_FALSE(fonts.add_text("拒绝", &library)) << "no new character";
  EXPECT_TRUE(fonts.add_text("Lỗi 😀", &library)) << "the main font has the emoji";
  // New characters reach the atlas only with the next build.
  fonts.build(1.0f);
  EXPECT_EQ(counting.reads[platform::join_path(folder.fonts(), "msyh.ttc")], 1);
  for (float points : font_sizes_pt) {
    ImFont* font = fonts.get(points);
    for (char32_t c : {U'拒', U'访', U'。', U'😀'})
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << points << " pt, U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace zelto
