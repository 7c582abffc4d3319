// Wrapping a text into rows and choosing the rows to draw: the pure logic
// over a font of made-up widths, then its agreement with the toolkit's own
// wrapped labels, drawn without a window or a graphics device.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/headless_gui.hpp"
#include "support/release_bodies.hpp"
#include "ui/fonts.hpp"
#include "ui/text_wrap.hpp"
#include "ui/wrapped_text.hpp"

namespace zelto {
namespace {

// A font whose advance for each character is what `width` says, so the cases
// can count widths in characters.
class WidthFont {
 public:
  explicit WidthFont(const std::function<float(char32_t)>& width) {
    font_.FontSize = 1.0f;
    font_.FallbackAdvanceX = width(U'\uFFFD');
    font_.IndexAdvanceX.resize(0x20000);
    for (int c = 0; c < font_.IndexAdvanceX.Size; ++c) {
      font_.IndexAdvanceX[c] = width(static_cast<char32_t>(c));
    }
  }
  const ImFont& get() const { return font_; }

 private:
  ImFont font_;
};

// Every character one pixel wide.
const ImFont& one_each() {
  static const WidthFont font([](char32_t) { return 1.0f; });
  return font.get();
}

std::vector<std::string> wrapped(const std::string& text, float width,
                                 const ImFont& font = one_each()) {
  std::vector<std::string> out;
  for (const TextRow& row : wrap_text(text, width, font)) {
    EXPECT_LE(row.begin, row.end);
    EXPECT_LE(row.end, text.size());
    out.push_back(text.substr(row.begin, row.end - row.begin));
  }
  return out;
}

TEST(TextWrap, BreaksLikeTheToolkitsWordWrapping) {
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"", 10, {""}},
      {"abc", 10, {"abc"}},
      {"abc", 0, {"abc"}},  // no wrapping at all
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
      // Blanks at a break are dropped, whatever their number.
      {"aaa    bbb", 5, {"aaa", "bbb"}},
      {"aaa\t \tbbb", 5, {"aaa", "bbb"}},
      // A word wider than a row is cut where it overflows.
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
      // A break may follow punctuation inside a word.
      {"one,two three", 6, {"one,", "two", "three"}},
      {"end.Start", 6, {"end.", "Start"}},
      {"well!Then", 6, {"well!", "Then"}},
      {"say\"so\"", 5, {"say\"", "so\""}},
      {"a-b-c-d-e-f", 4, {"a-b-", "c-d-", "e-f"}},
      // Line feeds end rows; blank lines stay; a last line feed adds nothing.
      {"a\nb", 10, {"a", "b"}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"a\n", 10, {"a"}},
      {"\n", 10, {""}},
      {"aaaa\nbb", 4, {"aaaa", "bb"}},
      {"ab\ncdef", 3, {"ab", "cde", "f"}},
      {"aa bb\ncccc", 3, {"aa", "bb", "ccc", "c"}},
      // A carriage return takes no room; it stays in its row.
      {"ab\r\ncd", 2, {"ab\r", "cd"}},
      // Narrower than one character: one character per row, the line feed
      // after a forced break swallowed.
      {"abc", 0.5f, {"a", "b", "c"}},
      {"a\nb", 0.5f, {"a", "b"}},
      // Multi-byte letters are one character. The ideographic space is a
      // blank between words, but only ASCII blanks are dropped at a break.
      {"ăâ\xE3\x80\x80"
       "đê",
       2,
       {"ăâ", "\xE3\x80\x80", "đê"}},
      {"Sửa lỗi đồng bộ", 7, {"Sửa lỗi", "đồng bộ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.width));
    EXPECT_EQ(wrapped(c.text, c.width), c.rows);
  }
}

TEST(TextWrap, UsesTheWidthOfEachCharacter) {
  // Wide letters, narrow blanks: 2 + 0.5 + 2 fits in 7, with the next word no more.
  const WidthFont widths([](char32_t c) {
    return c == 'W' ? 2.0f : (c == ' ' ? 0.5f : (c == U'\U0001F600' ? 3.0f : 1.0f));
  });
  EXPECT_EQ(wrapped("WW ii ii", 7, widths.get()), (std::vector<std::string>{"WW ii", "ii"}));
  EXPECT_EQ(wrapped("WWW", 3, widths.get()), (std::vector<std::string>{"W", "W", "W"}));
  // A character beyond the first plane is measured as one, with its own width.
  EXPECT_EQ(wrapped("a\xF0\x9F\x98\x80"
                    "b",
                    4, widths.get()),
            (std::vector<std::string>{"a\xF0\x9F\x98\x80", "b"}));
  // The font's scale divides the width, as the toolkit's does.
  EXPECT_EQ(wrap_text("aaa bbb", 12, one_each(), 2.0f).size(), 2u);
  EXPECT_EQ(wrap_text("aaa bbb", 12, one_each(), 1.0f).size(), 1u);
}

TEST(TextWrap, InvalidBytesNeverLeaveTheText) {
  const std::string text = "ab\xE1\x80 c\xFF\xFE d\xF0\x9F";
  for (float width : {0.5f, 1.0f, 2.0f, 3.0f, 100.0f}) {
    const std::vector<TextRow> rows = wrap_text(text, width, one_each());
    ASSERT_FALSE(rows.empty());
    std::size_t previous_end = 0;
    for (const TextRow& row : rows) {
      EXPECT_GE(row.begin, previous_end);
      EXPECT_LE(row.begin, row.end);
      EXPECT_LE(row.end, text.size());
      previous_end = row.end;
    }
  }
}

TEST(TextWrap, VisibleRowsAreThoseReachingIntoTheClipArea) {
  struct Case {
    std::size_t count;
    float top;
    float clip_top;
    float clip_bottom;
    RowRange expected;
  };
  // Rows 10 high.
  const std::vector<Case> cases = {
      {100, 0, 0, 35, {0, 4}},         {100, 0, 10, 30, {1, 3}},
      {100, 0, 15, 25, {1, 3}},        {100, -995, 0, 35, {99, 100}},  // scrolled to the end
      {100, -2000, 0, 35, {100, 100}},                                 // past it: nothing
      {100, 50, 0, 35, {0, 0}},                                        // below the area
      {100, 50, 0, 65, {0, 2}},        {0, 0, 0, 35, {0, 0}},
      {100, 0, 35, 35, {0, 0}},  // an empty area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " rows from " << c.top << " in " << c.clip_top
                                      << ".." << c.clip_bottom);
    EXPECT_EQ(visible_rows(c.count, 10.0f, c.top, c.clip_top, c.clip_bottom), c.expected);
  }
}

// -- Against the toolkit --------------------------------------------------

// Runs `draw` inside one headless frame.
class DrawingApp : public ShellApp {
 public:
  std::function<void()> draw;
  void set_scale(float) override {}
  void run_frame(GuiHost&) override { draw(); }
};

class WrapAgainstToolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system font where there is one (proportional), else the toolkit's.
    fonts_ = load_fonts(glyph_needs({}, {}));
    fonts_.build(1.0f);
  }

  void in_frame(const std::function<void()>& draw) {
    app_.draw = draw;
    gui_.frame(app_);
  }

  struct Glyph {
    ImDrawVert top_left;
    ImDrawVert bottom_right;
  };

  // Every glyph quad in a window's draw list, and the area the window shows.
  static std::vector<Glyph> glyphs_of(const char* window_name, ImRect* clip = nullptr) {
    ImGuiWindow* window = ImGui::FindWindowByName(window_name);
    EXPECT_NE(window, nullptr);
    std::vector<Glyph> out;
    if (window == nullptr) return out;
    if (clip != nullptr) *clip = window->InnerClipRect;
    const ImDrawList& list = *window->DrawList;
    for (int i = 0; i + 3 < list.VtxBuffer.Size; i += 4) {
      out.push_back({list.VtxBuffer[i], list.VtxBuffer[i + 2]});
    }
    return out;
  }

  static bool same_glyph(const Glyph& a, const Glyph& b) {
    // The toolkit rounds each label's start down, not each line: rows may sit
    // half a pixel apart, never more.
    return a.top_left.pos.x == b.top_left.pos.x &&
           std::fabs(a.top_left.pos.y - b.top_left.pos.y) <= 0.5f &&
           a.top_left.uv.x == b.top_left.uv.x && a.top_left.uv.y == b.top_left.uv.y &&
           a.bottom_right.uv.x == b.bottom_right.uv.x && a.top_left.col == b.top_left.col;
  }

  static std::vector<std::string> texts() {
    return {
        testing::long_release_body(3000),
        testing::single_paragraph(3000),
        "• Tăng tốc khởi động, \t sửa lỗi.Đồng bộ;nhanh!Hơn?\"Có\"   \n\n  thụt lề\r\n"
        "Mộtchữrấtdàikhôngcókhoảngtrắngnàocảđểxemnócắtchỗnàokhiquáhẹp "
        "\xE3\x80\x80"
        "全角 \xF0\x9F\x98\x80 emoji\n",
    };
  }

  Fonts fonts_;
  testing::HeadlessGui gui_;
  DrawingApp app_;
};

TEST_F(WrapAgainstToolkit, RowsMatchTheToolkitsHeightAtEveryWidth) {
  in_frame([&] {
    for (float points : {13.5f, 20.0f}) {
      ImGui::PushFont(fonts_.get(points));
      for (const std::string& text : texts()) {
        WrappedText wrapped(text);
        for (float width = 0.5f; width < 700.0f; width = width * 1.07f + 0.3f) {
          SCOPED_TRACE(::testing::Message() << points << " pt, width " << width);
          const float expected =
              ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false, width).y;
          EXPECT_FLOAT_EQ(wrapped.height(width), expected);
        }
      }
      ImGui::PopFont();
    }
  });
}

TEST_F(WrapAgainstToolkit, VisibleGlyphsSitWhereTheToolkitsWrappedLabelPutsThem) {
  // The same text in two windows of the same size and scroll position: the
  // toolkit's wrapped label, and the rows drawn one by one. Every glyph that
  // can be seen must have the same place and the same picture (to the pixel
  // row: the toolkit rounds each label's start down, not each line).
  const std::string text =
      testing::long_release_body(6000) + "\n" + testing::single_paragraph(4000);
  WrappedText wrapped(text);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoSavedSettings;
  auto draw = [&](float scroll) {
    in_frame([&] {
      for (const char* name : {"reference", "rows"}) {
        ImGui::SetNextWindowPos(ImVec2(10.0f, 20.0f));
        ImGui::SetNextWindowSize(ImVec2(420.0f, 240.0f));
        ImGui::Begin(name, nullptr, flags);
        ImGui::PushFont(fonts_.get(13.5f));
        if (std::string(name) == "reference") {
          ImGui::PushTextWrapPos(0.0f);
          ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
          ImGui::PopTextWrapPos();
        } else {
          wrapped.draw();
        }
        ImGui::PopFont();
        if (scroll >= 0.0f) ImGui::SetScrollY(scroll);
        ImGui::End();
      }
    });
  };
  draw(-1.0f);
  draw(-1.0f);  // the content size of a frame gives the next one its scroll range
  const float scroll_max = ImGui::FindWindowByName("reference")->ScrollMax.y;
  ASSERT_GT(scroll_max, 1000.0f);
  EXPECT_EQ(ImGui::FindWindowByName("rows")->ScrollMax.y, scroll_max);

  for (float scroll : {0.0f, 123.0f, 1001.0f, scroll_max * 0.5f, scroll_max}) {
    SCOPED_TRACE(::testing::Message() << "scrolled to " << scroll);
    draw(scroll);
    draw(-1.0f);  // the scroll position takes effect in the next frame
    ImRect clip;
    const std::vector<Glyph> reference = glyphs_of("reference", &clip);
    const std::vector<Glyph> rows = glyphs_of("rows");
    ASSERT_GT(rows.size(), 100u);
    // The rows drawn are one run of the toolkit's glyphs...
    std::size_t first = 0;
    while (first < reference.size() && !same_glyph(reference[first], rows[0])) ++first;
    ASSERT_LE(first + rows.size(), reference.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(same_glyph(rows[i], reference[first + i])) << "glyph " << i;
    }
    // ...and that run holds every glyph the toolkit shows whole.
    for (std::size_t i = 0; i < reference.size(); ++i) {
      const bool whole = reference[i].top_left.pos.y >= clip.Min.y + 1.0f &&
                         reference[i].bottom_right.pos.y <= clip.Max.y - 1.0f;
      if (whole) {
        EXPECT_GE(i, first);
        EXPECT_LT(i, first + rows.size());
      }
    }
  }
}

TEST(DrawIndices, AreThirtyTwoBitsWideEverywhere) {
  static_assert(sizeof(ImDrawIdx) == 4, "draw lists must hold more than 65,536 vertices");
  // The toolkit's own check that this file and the toolkit agree on it.
  EXPECT_TRUE(ImGui::DebugCheckVersionAndDataLayout(
      IMGUI_VERSION, sizeof(ImGuiIO), sizeof(ImGuiStyle), sizeof(ImVec2), sizeof(ImVec4),
      sizeof(ImDrawVert), sizeof(ImDrawIdx)));
}

}  // namespace
}  // namespace zelto
