#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "support/test_fonts.hpp"
#include "ui/font_face.hpp"
#include "ui/fonts.hpp"
#include "ui/window_glyphs.hpp"

namespace zelto {
namespace {

using testing::FontFolder;
using testing::HeadlessGui;
using testing::random_bytes;
using testing::TempFolder;

// A body as people write release notes: Vietnamese, symbols, Greek, Cyrillic,
// Polish and other Latin letters, Chinese, Japanese and Korean.
constexpr const char* mixed_notes =
    "- Cập nhật đồng bộ nhanh hơn — giá 5 € ✓ ← ≤ ≥ ∞ ™ ★ ⇒\n"
    "- Ελληνικά: Καλημέρα\n"
    "- Русский: Привет, мир\n"
    "- Polski: Zażółć gęślą jaźń; ő š ž ğ ş İ\n"
    "- 中文 日本語 ひらがな カタカナ 한국어\n"
    "- ❤\xEF\xB8\x8F and a face no font has: \xF0\x9F\xAB\xA8";

std::vector<char32_t> decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

// Damaged files in every place a font is looked for: each is passed over,
// and the window gets the next usable font or the toolkit's own. Nothing
// crashes, in the checks or in rasterising.
TEST(LoadFonts, DamagedCandidatesArePassedOver) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  FontFolder folder;
  folder.put("segoeui.ttf", "segoeui.ttf\n");
  folder.put("tahoma.ttf", dejavu->substr(0, dejavu->size() / 3));
  folder.put("arial.ttf", *dejavu + "");
  folder.put("seguisym.ttf", random_bytes(100000));
  folder.put("msyh.ttc", random_bytes(4096, "ttcf"));

  HeadlessGui gui;
  Fonts fonts = load_fonts(glyph_needs({}, mixed_notes));
  ASSERT_TRUE(fonts.file());
  EXPECT_EQ(platform::file_name(fonts.file()->path), "arial.ttf");
  for (const FontFile& fallback : fonts.fallbacks()) {
    EXPECT_TRUE(is_usable_font(fallback.bytes)) << fallback.path;
    EXPECT_NE(platform::file_name(fallback.path), "seguisym.ttf");
  }
  fonts.build(1.0f);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());

  // Nothing usable at all: the toolkit's own font, still without a crash.
  folder.put("arial.ttf", "");
  Fonts none(first_usable_font(system_font_candidates(platform::get_env("WINDIR"))));
  EXPECT_FALSE(none.has_system_font());
  none.build(1.0f);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

// Every character of the mixed notes that a font has is drawn with that
// font; only the one that no font has falls back to U+FFFD.
TEST(FontCoverage, FallbackFontsFillInWhatTheMainFontLacks) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  FontFolder folder;
  folder.put("segoeui.ttf", *dejavu);
  folder.put("msyh.ttc", *cjk);

  StartupState state{"0.2.3", std::string("C:\\Zelto\\zelto.exe"), GitHubRelease{}, false};
  state.release->tag_name = "v0.2.4";
  state.release->published_at = "2026-11-28T07:30:00Z";
  state.release->body = mixed_notes;
  HeadlessGui gui;
  Fonts fonts = load_fonts(window_glyph_needs(state));
  ASSERT_TRUE(fonts.file());
  EXPECT_EQ(platform::file_name(fonts.file()->path), "segoeui.ttf");
  ASSERT_EQ(fonts.fallbacks().size(), 1u) << "DejaVu lacks only the CJK characters";
  EXPECT_EQ(platform::file_name(fonts.fallbacks()[0].path), "msyh.ttc");
  fonts.build(1.0f);

  ImFont* notes = fonts.get(notes_font_pt);
  ASSERT_NE(notes, nullptr);
  const char32_t nobody = 0x1FAE8;
  for (char32_t c : decode(mixed_notes)) {
    if (c == U'\n' || c == nobody) continue;
    EXPECT_NE(notes->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(notes->FindGlyphNoFallback(static_cast<ImWchar>(nobody)), nullptr);
  EXPECT_EQ(notes->FindGlyph(static_cast<ImWchar>(nobody))->Codepoint, 0xFFFDu);
  // The variation selector after the heart has no look of its own.
  const ImFontGlyph* selector = notes->FindGlyphNoFallback(0xFE0F);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->AdvanceX, 0.0f);

  // The notes' characters are rasterised in the notes' size only; the title
  // size has only what the screen writes in it.
  ImFont* title = fonts.get(20.0f);
  EXPECT_EQ(title->FindGlyphNoFallback(U'中'), nullptr);
  EXPECT_EQ(title->FindGlyphNoFallback(U'Ж'), nullptr);
  EXPECT_NE(title->FindGlyphNoFallback(U'ậ'), nullptr);
  EXPECT_NE(title->FindGlyphNoFallback(0xFFFD), nullptr);
}

// The notes' own glyphs are capped, so the atlas stays a size every device
// accepts, however many different characters a body holds.
TEST(FontCoverage, AtlasStaysBoundedForAHugeCjkBody) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  // 125,000 characters running through the whole CJK block (20,992
  // characters) and then the Korean syllables (11,172): more different
  // characters than the cap.
  std::string body;
  for (char32_t i = 0; i < 125000; ++i) {
    const char32_t n = i % (20992 + 11172);
    text::append_utf8(body, n < 20992 ? 0x4E00 + n : 0xAC00 + (n - 20992));
  }
  const GlyphNeeds needs = glyph_needs({}, body);
  ASSERT_EQ(needs.notes.size(), max_notes_glyphs);
  // The first ones met are kept.
  EXPECT_TRUE(std::binary_search(needs.notes.begin(), needs.notes.end(), U'\uAC00'));
  EXPECT_FALSE(std::binary_search(needs.notes.begin(), needs.notes.end(), U'\uD7A3'));

  HeadlessGui gui;
  Fonts fonts(FontFile{"dejavu", *dejavu}, {FontFile{"cjk", *cjk}}, needs);
  fonts.build(1.0f);
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::printf("atlas for %zu notes glyphs: %d x %d pixels\n", needs.notes.size(), atlas->TexWidth,
              atlas->TexHeight);
  EXPECT_LE(atlas->TexWidth, 4096);
  EXPECT_LE(atlas->TexHeight, 4096);
  EXPECT_NE(fonts.get(notes_font_pt)->FindGlyphNoFallback(U'中'), nullptr);
}

// The sizes of the toolkit's allocations while it is current, to catch copies
// of font files.
class ToolkitAllocations {
 public:
  ToolkitAllocations() {
    ImGui::GetAllocatorFunctions(&alloc_, &free_, &user_data_);
    ImGui::SetAllocatorFunctions(
        [](std::size_t size, void* sizes) {
          static_cast<std::vector<std::size_t>*>(sizes)->push_back(size);
          return std::malloc(size);
        },
        [](void* block, void*) { std::free(block); }, &sizes);
  }
  ~ToolkitAllocations() { ImGui::SetAllocatorFunctions(alloc_, free_, user_data_); }
  ToolkitAllocations(const ToolkitAllocations&) = delete;
  ToolkitAllocations& operator=(const ToolkitAllocations&) = delete;

  std::vector<std::size_t> sizes;

 private:
  ImGuiMemAllocFunc alloc_ = nullptr;
  ImGuiMemFreeFunc free_ = nullptr;
  void* user_data_ = nullptr;
};

// The toolkit takes each font file as it is, at every size and every build:
// a 19 MB CJK file merged into eight sizes once cost eight copies.
TEST(FontMemory, FontFilesReachTheToolkitWithoutCopies) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  HeadlessGui gui;
  Fonts fonts(FontFile{"dejavu", *dejavu}, {FontFile{"cjk", *cjk}},
              glyph_needs({"Zelto 中文"}, "- 中文 日本語"));
  std::size_t file_sized = 0;
  {
    ToolkitAllocations allocations;
    fonts.build(1.0f);
    fonts.build(1.5f);
    for (std::size_t size : allocations.sizes)
      file_sized += size == dejavu->size() || size == cjk->size() ? 1 : 0;
    EXPECT_FALSE(allocations.sizes.empty()) << "the counting allocator was not used";
  }
  EXPECT_EQ(file_sized, 0u);
  EXPECT_EQ(fonts.file()->bytes, *dejavu) << "the toolkit never writes into the files";
  EXPECT_NE(fonts.get(notes_font_pt)->FindGlyphNoFallback(U'語'), nullptr);
  EXPECT_NE(fonts.get(20.0f)->FindGlyphNoFallback(U'中'), nullptr);
  // The atlas no longer refers to the files once built, so they can go.
  EXPECT_TRUE(ImGui::GetIO().Fonts->ConfigData.empty());
}

TEST(SystemFont, CandidatesComeFromWindir) {
  const std::string fonts = platform::join_path("D:\\Win", "Fonts");
  EXPECT_EQ(system_font_candidates(std::string("D:\\Win")),
            (std::vector<std::string>{platform::join_path(fonts, "segoeui.ttf"),
                                      platform::join_path(fonts, "tahoma.ttf"),
                                      platform::join_path(fonts, "arial.ttf")}));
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

  auto chosen = first_usable_font({missing, empty, text, arial, other});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, arial);
  EXPECT_EQ(chosen->bytes, *dejavu);

  chosen = first_usable_font({other, arial});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, other);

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
  auto chosen = first_usable_font(system_font_candidates(windir.path()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->bytes.back(), 's');

  (void)platform::write_file_atomic(platform::join_path(fonts, "segoeui.ttf"), "");
  chosen = first_usable_font(system_font_candidates(windir.path()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->bytes.back(), 't');
}

// A real TrueType file, when the machine has one, is rasterised at every
// size with the Vietnamese letters and the symbols the screen writes.
TEST(SystemFont, BuildsEverySizeAtTheScale) {
  std::optional<FontFile> file;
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
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, static_cast<int>(std::size(font_sizes_pt)));
  EXPECT_FLOAT_EQ(fonts.get(13.5f)->FontSize, 13.5f);
}

TEST(SystemFont, WithoutAFileTheToolkitFontIsUsed) {
  HeadlessGui gui;
  Fonts fonts;
  fonts.build(2.0f);
  ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  EXPECT_FLOAT_EQ(fonts.get(20.0f)->FontSize, 40.0f);
}

}  // namespace
}  // namespace zelto
