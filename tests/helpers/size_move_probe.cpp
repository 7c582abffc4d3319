// Drags the bottom-right corner of a window of the Windows shell with
// injected mouse input, as a user resizes it, and reports which frames the
// window drew while the system's own sizing loop ran. Run under Wine by the
// window tests, which judge the report:
//
//   size-move-probe   prints "key value..." lines:
//     start W H              client size before the drag
//     end W H                client size after the drag
//     frames_in_loop N       frames drawn inside the sizing loop
//     frames_held_still N    of those, frames drawn while the mouse stood still
//                            (it is held until 5 are drawn, or for 10 s)
//     sizes_in_loop W H ...  the client sizes those frames were drawn at
//     captured_in_loop W H   the back buffer read while the mouse stood still
//                            (absent when no frame was drawn then)
//   and exits with 0; with 2 and a message on stderr when the drag could not
//   be made (the window never entered the sizing loop, for instance).
#include <imgui.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "shell/window_shell.hpp"

namespace {

using zelto::GuiHost;
using zelto::RgbaImage;

constexpr char app_name[] = "ZeltoSizeMoveProbe";  // also the window class

// The corner is dragged this far in this many steps.
constexpr SIZE drag_step{10, 6};
constexpr int drag_steps = 8;
// The driver holds the mouse still until this many frames are drawn (or for 10 s).
constexpr int frames_wanted_held_still = 5;

enum class Phase { before, moving, held_still, after };

bool in_size_move(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE);
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

void mouse_button(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(input));
}

SIZE client_size(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

struct Report {
  std::optional<SIZE> start;
  std::optional<SIZE> end;
  int frames_in_loop = 0;
  std::atomic<int> frames_held_still{0};
  std::set<std::pair<int, int>> sizes_in_loop;
  std::optional<std::pair<int, int>> captured_in_loop;
  std::string failure;
};

// Presses the mouse on the window's bottom-right corner, drags it outwards in
// steps, holds it still for a while and releases it; runs beside the window's
// thread, which is inside the sizing loop meanwhile.
void drag_corner(HWND window, DWORD window_thread, std::atomic<Phase>& phase, Report& report) {
  Sleep(300);  // the window settles after it is shown
  report.start = client_size(window);
  RECT outer{};
  GetWindowRect(window, &outer);
  const POINT corner{outer.right - 2, outer.bottom - 2};
  DWORD_PTR hit = 0;
  SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y), SMTO_BLOCK, 5000,
                      &hit);
  if (hit != HTBOTTOMRIGHT) {
    report.failure =
        "the corner point is not on the sizing border (hit test " + std::to_string(hit) + ")";
    phase = Phase::after;
    return;
  }

  SetCursorPos(corner.x, corner.y);
  Sleep(100);
  mouse_button(MOUSEEVENTF_LEFTDOWN);
  if (!wait_for([&] { return in_size_move(window_thread); }, 20000)) {
    mouse_button(MOUSEEVENTF_LEFTUP);
    report.failure = "the press on the corner did not start the sizing loop";
    phase = Phase::after;
    return;
  }
  phase = Phase::moving;
  for (int step = 1; step <= drag_steps; ++step) {
    SetCursorPos(corner.x + drag_step.cx * step, corner.y + drag_step.cy * step);
    Sleep(40);
  }
  const SIZE dragged{report.start->cx + drag_step.cx * drag_steps,
                     report.start->cy + drag_step.cy * drag_steps};
  if (!wait_for(
          [&] {
            const SIZE now = client_size(window);
            return now.cx == dragged.cx && now.cy == dragged.cy;
          },
          20000))
    report.failure = "the window did not follow the mouse";
  // The mouse stands still now: frames come only from a timer, if at all.
  phase = Phase::held_still;
  wait_for([&] { return report.frames_held_still >= frames_wanted_held_still; }, 10000);
  phase = Phase::after;
  mouse_button(MOUSEEVENTF_LEFTUP);
  if (!wait_for([&] { return !in_size_move(window_thread); }, 20000))
    report.failure = "the sizing loop did not end when the button was released";
  report.end = client_size(window);
}

class ProbeApp final : public zelto::ShellApp {
 public:
  explicit ProbeApp(Report& report) : report_(report) {}
  ~ProbeApp() override {
    if (driver_.joinable()) driver_.join();
  }

  void set_scale(float) override {}

  void run_frame(GuiHost& host) override {
    // Something always moves, as an update's progress bar does.
    host.request_frame();
    ++frame_;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::ProgressBar(static_cast<float>(frame_ % 100) / 100.0f);
    ImGui::End();

    if (!driver_.joinable()) {
      HWND window = FindWindowA(app_name, nullptr);
      driver_ = std::thread(drag_corner, window, GetCurrentThreadId(), std::ref(phase_),
                            std::ref(report_));
    }
    if (in_size_move(GetCurrentThreadId())) {
      ++report_.frames_in_loop;
      report_.sizes_in_loop.emplace(static_cast<int>(size.x), static_cast<int>(size.y));
      if (phase_ == Phase::held_still) {
        ++report_.frames_held_still;
        if (!report_.captured_in_loop)
          host.capture_frame([this](RgbaImage image) {
            report_.captured_in_loop = std::make_pair(image.width, image.height);
          });
      }
    }
    if (phase_ == Phase::after && !in_size_move(GetCurrentThreadId())) host.request_close();
  }

 private:
  Report& report_;
  std::atomic<Phase> phase_{Phase::before};
  std::thread driver_;
  long frame_ = 0;
};

// Wine leaves a window's frame to the X window manager, and the tests' X
// server has none: the frame would be neither drawn nor pressable. Asked to,
// Wine draws it itself, as Windows does, and a press on it then takes the
// path it takes on Windows, where nothing reads the key.
void draw_own_frame_under_wine() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Wine\\AppDefaults\\size-move-probe.exe\\X11 Driver", 0, nullptr,
                      0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  static constexpr wchar_t no[] = L"N";
  RegSetValueExW(key, L"Decorated", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof(no));
  RegCloseKey(key);
}

void print_size(const char* key, const std::optional<SIZE>& size) {
  if (size) std::printf("%s %ld %ld\n", key, size->cx, size->cy);
}

}  // namespace

int main() {
  draw_own_frame_under_wine();
  Report report;
  zelto::WindowOptions options;
  options.title = "Size move probe";
  auto run = zelto::run_window(app_name, options,
                               [&](GuiHost&) { return std::make_unique<ProbeApp>(report); });
  if (!run) {
    std::fprintf(stderr, "size-move-probe: %s\n", run.error().c_str());
    return 2;
  }
  if (!report.failure.empty()) {
    std::fprintf(stderr, "size-move-probe: %s\n", report.failure.c_str());
    return 2;
  }
  print_size("start", report.start);
  print_size("end", report.end);
  std::printf("frames_in_loop %d\nframes_held_still %d\nsizes_in_loop", report.frames_in_loop,
              report.frames_held_still.load());
  for (const auto& [width, height] : report.sizes_in_loop) std::printf(" %d %d", width, height);
  std::printf("\n");
  if (report.captured_in_loop)
    std::printf("captured_in_loop %d %d\n", report.captured_in_loop->first,
                report.captured_in_loop->second);
  return 0;
}
