// The wrapped label against the toolkit's own wrapped labels, drawn without a
// window or a graphics device.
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
#include "ui/wrapped_text.hpp"

namespace zelto {
namespace {

// Runs `draw` inside one headless frame.
class DrawingApp : public ShellApp {
 public:
  std::function<void()> draw;
  void set_scale(float) override {}
  void run_frame(GuiHost&) override { draw(); }
};

class WrappedTextAgainstToolkit : public ::testing::Test {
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

TEST_F(WrappedTextAgainstToolkit, RowsMatchTheToolkitsHeightAtEveryWidth) {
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

TEST_F(WrappedTextAgainstToolkit, VisibleGlyphsSitWhereTheToolkitsWrappedLabelPutsThem) {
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
