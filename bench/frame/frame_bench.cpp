// zelto-bench-frame [FRAMES]
//
// CPU time per frame of the launcher's real update screen (LauncherApp with
// the system font, as the window builds it), drawn into the toolkit's frame
// without a renderer: NewFrame, run_frame, Render. For release bodies of 200,
// 25,000 and 125,000 characters and a 26,000-character single paragraph,
// each idle (no input) and while scrolling the notes with the mouse wheel, one
// notch per frame, down to the end and back up.
//
// Build and run it in the optimised build (see bench/README.md).
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/headless_gui.hpp"
#include "support/release_bodies.hpp"
#include "ui/fonts.hpp"
#include "ui/launcher_app.hpp"
#include "ui/window_glyphs.hpp"

namespace {

using namespace zelto;

struct Body {
  const char* name;
  std::string text;
};

struct Figures {
  double cpu_ms_per_frame = 0.0;
  double wall_median_ms = 0.0;
  double wall_max_ms = 0.0;
  int scrolled_frames = 0;
};

LauncherActions inert_actions() {
  LauncherActions actions;
  actions.start_worker = [](UpdateJob) { return Status<>::fail("benchmark"); };
  actions.start_program = [](const std::string&) { return Status<>::fail("benchmark"); };
  return actions;
}

GitHubRelease release_with(std::string body) {
  GitHubRelease release;
  release.tag_name = "v0.2.4";
  release.published_at = "2026-11-28T07:30:00Z";
  release.body = std::move(body);
  return release;
}

// The scrolling child of the notes frame, found by name: a development aid
// may look at the toolkit's internals.
ImGuiWindow* notes_scroll_window() {
  for (ImGuiWindow* window : GImGui->Windows) {
    if (std::string(window->Name).find("notes_scroll") != std::string::npos) return window;
  }
  return nullptr;
}

Figures measure(testing::HeadlessGui& gui, LauncherApp& app, int frames, bool scrolling) {
  ImGuiIO& io = ImGui::GetIO();
  const ItemRect frame = *app.last_screen().notes_frame;
  io.MousePos = scrolling ? frame.center() : ImVec2(-1.0f, -1.0f);

  std::vector<double> wall;
  wall.reserve(static_cast<std::size_t>(frames));
  float direction = -1.0f;  // wheel down: towards the end of the notes
  Figures figures;
  const std::clock_t cpu_start = std::clock();
  for (int i = 0; i < frames; ++i) {
    float before = 0.0f;
    if (scrolling) {
      ImGuiWindow* notes = notes_scroll_window();
      if (notes != nullptr) {
        before = notes->Scroll.y;
        if (notes->Scroll.y >= notes->ScrollMax.y && direction < 0.0f) direction = 1.0f;
        if (notes->Scroll.y <= 0.0f && direction > 0.0f) direction = -1.0f;
      }
      io.MouseWheel = direction;
    }
    const auto start = std::chrono::steady_clock::now();
    gui.frame(app);
    const auto end = std::chrono::steady_clock::now();
    wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    if (scrolling) {
      ImGuiWindow* notes = notes_scroll_window();
      if (notes != nullptr && notes->Scroll.y != before) ++figures.scrolled_frames;
    }
  }
  const std::clock_t cpu_end = std::clock();
  io.MouseWheel = 0.0f;

  figures.cpu_ms_per_frame =
      1000.0 * static_cast<double>(cpu_end - cpu_start) / CLOCKS_PER_SEC / frames;
  std::sort(wall.begin(), wall.end());
  figures.wall_median_ms = wall[wall.size() / 2];
  figures.wall_max_ms = wall.back();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const std::vector<Body> bodies = {
      {"200", testing::long_release_body(200)},
      {"25,000", testing::long_release_body(25000)},
      {"125,000", testing::long_release_body(125000)},
      {"26,000 one paragraph", testing::single_paragraph(26000)},
  };

  std::printf("%d frames each, 540 x 450 at scale 1\n", frames);
  std::printf("%-22s %-10s %14s %14s %12s %10s\n", "body (characters)", "input", "CPU ms/frame",
              "median ms", "max ms", "scrolled");
  for (const Body& body : bodies) {
    testing::HeadlessGui gui;
    StartupState state{"0.2.3", std::string("C:\\Zelto\\zelto.exe"), release_with(body.text),
                       false};
    Fonts fonts = load_fonts(window_glyph_needs(state));
    LauncherApp app(std::move(state), std::move(fonts), inert_actions());
    app.set_scale(1.0f);
    for (int i = 0; i < 5; ++i) gui.frame(app);  // logo, fonts, layout settle

    for (bool scrolling : {false, true}) {
      const Figures f = measure(gui, app, frames, scrolling);
      std::printf("%-22s %-10s %14.4f %14.4f %12.4f %10s\n", body.name,
                  scrolling ? "scrolling" : "idle", f.cpu_ms_per_frame, f.wall_median_ms,
                  f.wall_max_ms, scrolling ? std::to_string(f.scrolled_frames).c_str() : "-");
    }
  }
  return 0;
}
