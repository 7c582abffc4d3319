#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/headless_gui.hpp"
#include "support/test_env.hpp"
#include "support/test_fonts.hpp"
#include "ui/font_check.hpp"
#include "ui/font_library.hpp"
#include "ui/fonts.hpp"
#include "ui/window_glyphs.hpp"

namespace zelto {
namespace {

using testing::HeadlessGui;
using testing::ScopedEnv;
using testing::TempFolder;

std::string random_bytes(std::size_t size, std::string head = {}) {
  std::mt19937 generator(20261215);
  std::uniform_int_distribution<int> byte(0, 255);
  while (head.size() < size) head.push_back(static_cast<char>(byte(generator)));
  return head;
}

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

// A Windows folder of the test's own whose Fonts folder holds the given
// files; every other font stays out of reach through WINDIR.
class FontFolder {
 public:
  FontFolder() : windir_env_("WINDIR", windir_.path()) {
    (void)platform::create_directories(fonts());
  }
  std::string fonts() const { return platform::join_path(windir_.path(), "Fonts"); }
  void put(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::write_file_atomic(platform::join_path(fonts(), name), bytes));
  }

 private:
  TempFolder windir_{"ui-font-folder"};
  ScopedEnv windir_env_;
};

TEST(FontCheck, DamagedFilesAreRefused) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::string table_past_end = *dejavu;
  table_past_end[12 + 8] = '\x7F';  // first table's offset far beyond the file

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"text", "This is not a font, only a text file named segoeui.ttf.\r\n"},
      {"random bytes", random_bytes(64 * 1024)},
      {"random bytes behind a TrueType tag", random_bytes(64 * 1024, std::string("\0\1\0\0", 4))},
      {"random bytes behind a collection tag", random_bytes(4096, "ttcf")},
      {"only the header", dejavu->substr(0, 12)},
      {"truncated in the table directory", dejavu->substr(0, 100)},
      {"truncated in the tables", dejavu->substr(0, 5000)},
      {"half", dejavu->substr(0, dejavu->size() / 2)},
      {"one byte short", dejavu->substr(0, dejavu->size() - 1)},
      {"a table beyond the end", table_past_end},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(is_usable_font(c.bytes)) << c.what;
    EXPECT_TRUE(glyphs_in_font(c.bytes, 0, {U'A'}).empty()) << c.what;
  }
  EXPECT_TRUE(is_usable_font(*dejavu));
  EXPECT_FALSE(is_usable_font(*dejavu, 1)) << "a single font has no second face";
  EXPECT_EQ(glyphs_in_font(*dejavu, 0, {U'A', U'ệ', U'€', U'中'}),
            (std::vector<char32_t>{U'A', U'ệ', U'€'}));
}

TEST(FontCheck, CollectionsByFace) {
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!cjk) GTEST_SKIP() << "Noto Sans CJK is not installed";
  EXPECT_TRUE(is_usable_font(*cjk, 0));
  EXPECT_FALSE(is_usable_font(*cjk, 1000));
  EXPECT_FALSE(is_usable_font(cjk->substr(0, cjk->size() / 2), 0));
  EXPECT_EQ(glyphs_in_font(*cjk, 0, {U'中', U'한', U'あ'}),
            (std::vector<char32_t>{U'中', U'한', U'あ'}));
}

// Damaged files in every place a font is looked for: each is passed over,
// and the window gets the next usable font or the toolkit's own. Nothing
// crashes, in the checks or in rasterising.
TEST(FontCheck, DamagedCandidatesArePassedOver) {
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

// Reads through the file system, counting each path's reads.
struct CountingReader {
  std::map<std::string, int> reads;
  FontLibrary::Reader reader() {
    return [this](const std::string& path) -> std::optional<std::string> {
      ++reads[path];
      auto bytes = platform::read_file(path);
      if (!bytes) return std::nullopt;
      return std::move(bytes.value());
    };
  }
};

// U+2FE0 and the next few are unassigned: no font has them.
TEST(FontLibrary, ACharacterNoFontHasReadsEachFileOnce) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  FontFolder folder;
  folder.put("segoeui.ttf", *dejavu);
  folder.put("seguisym.ttf", *dejavu);
  folder.put("msyh.ttc", *cjk);
  folder.put("malgun.ttf", "not a font\n");

  CountingReader counting;
  FontLibrary library(counting.reader());
  HeadlessGui gui;
  Fonts fonts = load_fonts(glyph_needs({}, "- Sửa lỗi \u2FE0"), &library);
  EXPECT_TRUE(fonts.fallbacks().empty());
  fonts.build(1.0f);
  EXPECT_FALSE(fonts.add_text("Lỗi: \u2FE1", &library));
  EXPECT_FALSE(fonts.add_text("Lỗi: \u2FE2\u2FE0", &library));
  fonts.build(2.0f);
  Fonts second = load_fonts(glyph_needs({}, "\u2FE3"), &library);

  const std::string msyh = platform::join_path(folder.fonts(), "msyh.ttc");
  EXPECT_EQ(counting.reads[msyh], 1);
  EXPECT_EQ(counting.reads[platform::join_path(folder.fonts(), "malgun.ttf")], 1);
  EXPECT_EQ(counting.reads.count(platform::join_path(folder.fonts(), "segoeui.ttf")), 0u)
      << "the main font is no fallback";
  for (const auto& [path, reads] : counting.reads) EXPECT_EQ(reads, 1) << path;
  EXPECT_GE(counting.reads.size(), 3u);
}

// Texts that arrive while the window is open (errors from the system, in any
// language) get their letters: the atlas is built again, once per new text.
TEST(FontLibrary, LaterTextsBringTheirCharactersOnce) {
  const auto dejavu = testing::read_test_font(testing::dejavu_sans);
  const auto cjk = testing::read_test_font(testing::noto_sans_cjk);
  if (!dejavu || !cjk) GTEST_SKIP() << "DejaVu Sans and Noto Sans CJK are needed";
  FontFolder folder;
  folder.put("segoeui.ttf", *dejavu);
  folder.put("msyh.ttc", *cjk);

  CountingReader counting;
  FontLibrary library(counting.reader());
  HeadlessGui gui;
  Fonts fonts = load_fonts(glyph_needs({"Zelto Update"}, "- Nhanh hơn"), &library);
  EXPECT_TRUE(counting.reads.empty()) << "the main font has every character";
  fonts.build(1.0f);
  ImFont* error_font = fonts.get(12.5f);
  EXPECT_EQ(error_font->FindGlyphNoFallback(U'拒'), nullptr);

  EXPECT_TRUE(fonts.add_text("Không ghi được tệp: 拒绝访问。", &library));
  EXPECT_FALSE(fonts.add_text("Không ghi được tệp: 拒绝访问。", &library));
  EXPECT_FALSE(fonts.add_text("拒绝", &library)) << "no new character";
  EXPECT_TRUE(fonts.add_text("Lỗi 😀", &library)) << "the main font has the emoji";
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
