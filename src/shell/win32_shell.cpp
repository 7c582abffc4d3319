// The window shell of the Windows product: a Win32 window drawn with
// Direct3D 11 through Dear ImGui's Win32 and Direct3D 11 backends.
//
// What it does: opens the window at the options' size for the monitor's DPI
// and follows DPI changes; runs the message loop, which sleeps in
// GetMessageW until input or the wake message and draws only when something
// changed (frame_pacing.hpp); keeps key presses in a KeyQueue; answers screen
// readers through win32::WindowAccessibility.
// Known quirks:
// - The drag-resize loop: while the border or title bar is dragged, Windows
//   runs a modal loop of its own and this loop does not run, so WM_SIZE and a
//   timer set at WM_ENTERSIZEMOVE draw the frames from inside it.
// - Mouse-press batching: the toolkit reads buttons once per frame, so a press
//   ends the batch of messages and gets a frame of its own (is_press), or a
//   quick click would be lost.
#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/os_error.hpp"
#include "platform/win32/wide_text.hpp"
#include "shell/d3d11_renderer.hpp"
#include "shell/device_loss.hpp"
#include "shell/frame_pacing.hpp"
#include "shell/key_queue.hpp"
#include "shell/win32_accessible.hpp"
#include "shell/win32_dpi.hpp"
#include "shell/win32_icon.hpp"
#include "shell/win32_session_end.hpp"
#include "shell/window_shell.hpp"
#include "shell/window_wake.hpp"

// Declared by the backend's header only behind a preprocessor guard.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT msg, WPARAM w_param,
                                                             LPARAM l_param);

namespace zelto {
namespace {

constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_ex_style = 0;
constexpr float clear_colour[4] = {28 / 255.0f, 29 / 255.0f, 34 / 255.0f, 1.0f};
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// What the window procedure records between frames.
struct WindowEvents {
  FramePacing pacing;
  WindowOptions options;
  unsigned dpi = win32::default_dpi;
  bool gui_ready = false;
  bool close_requested = false;
  std::optional<float> new_scale;
  std::optional<SIZE> new_client_size;
  KeyQueue keys;
  // While the user drags the border or the title bar, Windows runs its own
  // message loop until the mouse is released and the frame loop below does
  // not run; the procedure draws the frames itself through this.
  std::function<void()> draw_while_moving;
  bool moving = false;
  // Whether the user's session may end now, and what to do once it does.
  std::function<bool()> session_may_end;
  std::function<void()> session_ends;
  // What screen readers read of the window; set once the window exists.
  std::unique_ptr<win32::WindowAccessibility> accessibility;
};

// The GUI toolkit reads the mouse buttons once per frame, so a press and its
// release handled before the same frame (a touchpad tap, a quick click while
// a frame is slow) would never be seen. A press therefore ends the batch of
// messages and gets a frame of its own. (Keys go through the key queue.)
bool is_press(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

std::optional<Key> window_key(WPARAM virtual_key, LPARAM l_param) {
  switch (virtual_key) {
    case VK_TAB:
      return Key::tab;
    case VK_SPACE:
      return Key::space;
    case VK_RETURN:
      // The keypad's Enter is the extended one.
      return (HIWORD(l_param) & KF_EXTENDED) != 0 ? Key::keypad_enter : Key::enter;
    case VK_UP:
      return Key::up;
    case VK_DOWN:
      return Key::down;
    case VK_PRIOR:
      return Key::page_up;
    case VK_NEXT:
      return Key::page_down;
    case VK_HOME:
      return Key::home;
    case VK_END:
      return Key::end;
    default:
      return std::nullopt;
  }
}

// A key going down, with the modifiers as they were when it went down: the
// key state read while its message is handled follows the messages, not the
// keyboard as it is now.
void queue_key(KeyQueue& keys, WPARAM w_param, LPARAM l_param) {
  const std::optional<Key> key = window_key(w_param, l_param);
  if (!key) return;
  auto down = [](int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; };
  keys.push(KeyPress{*key, down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU),
                     (HIWORD(l_param) & KF_REPEAT) != 0});
}

// Posted by the application's worker (through `GuiHost::waker`): its news
// needs one frame, not the settling frames of an input.
constexpr UINT wake_message = WM_APP + 0x30;

// Timer that keeps frames coming during a move or resize while the mouse
// stands still (an update's progress goes on meanwhile).
constexpr UINT_PTR size_move_timer = 1;
constexpr UINT size_move_timer_ms = 16;

LRESULT CALLBACK window_procedure(HWND window, UINT msg, WPARAM w_param, LPARAM l_param) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l_param);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for the few messages sent before WM_NCCREATE.
  auto* events = reinterpret_cast<WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!events) return DefWindowProcW(window, msg, w_param, l_param);
  if (events->gui_ready && ImGui_ImplWin32_WndProcHandler(window, msg, w_param, l_param))
    return TRUE;
  if (msg == wake_message) {
    events->pacing.woken();
    return 0;
  }
  // Anything but the frame timer may change what the window shows.
  if (msg != WM_TIMER || w_param != size_move_timer) events->pacing.input();
  if (events->accessibility)
    if (const auto answer = events->accessibility->handle(msg, w_param, l_param)) return *answer;

  switch (msg) {
    case WM_GETMINMAXINFO: {
      const SIZE size = win32::window_size_for_client(
          win32::scale_to_dpi(events->options.min_width, events->dpi),
          win32::scale_to_dpi(events->options.min_height, events->dpi), window_style,
          window_ex_style, events->dpi);
      reinterpret_cast<MINMAXINFO*>(l_param)->ptMinTrackSize = POINT{size.cx, size.cy};
      return 0;
    }
    case WM_SIZE:
      if (w_param != SIZE_MINIMIZED)
        events->new_client_size = SIZE{LOWORD(l_param), HIWORD(l_param)};
      if (events->moving && events->draw_while_moving) events->draw_while_moving();
      return 0;
    case WM_ENTERSIZEMOVE:
      events->moving = true;
      SetTimer(window, size_move_timer, size_move_timer_ms, nullptr);
      return 0;
    case WM_EXITSIZEMOVE:
      events->moving = false;
      KillTimer(window, size_move_timer);
      return 0;
    case WM_TIMER:
      if (w_param == size_move_timer && events->moving && events->draw_while_moving &&
          !events->pacing.wait_for_input())
        events->draw_while_moving();
      return 0;
    case WM_DPICHANGED: {
      events->dpi = HIWORD(w_param);
      events->new_scale = static_cast<float>(events->dpi) / win32::default_dpi;
      const RECT* suggested = reinterpret_cast<const RECT*>(l_param);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      queue_key(events->keys, w_param, l_param);
      break;
    case WM_SYSCOMMAND:
      if ((w_param & 0xFFF0) == SC_KEYMENU) return 0;  // no window menu on Alt
      break;
    case WM_QUERYENDSESSION:
      // Refused only while installed files change; Windows then shows the
      // reason and lets the user wait or end the session anyway.
      return !events->session_may_end || events->session_may_end() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The process ends once this returns: a change under way gets a
      // bounded moment to finish or undo, nothing else waits.
      if (w_param && events->session_ends) events->session_ends();
      return 0;
    case WM_CLOSE:
      // Closed by the frame loop, after the frame in progress.
      events->close_requested = true;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every frame paints the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, msg, w_param, l_param);
}

class Win32Host final : public GuiHost {
 public:
  // `renderer` is followed, not copied: a lost device brings a new one.
  Win32Host(std::unique_ptr<win32::D3D11Renderer>& renderer, KeyQueue& keys, HWND window)
      : renderer_(renderer),
        keys_(keys),
        wake_([window] { PostMessageW(window, wake_message, 0, 0); }) {}
  void request_frame() override { frame_requested = true; }
  // PostMessageW may be called from any thread; the host goes before the
  // window is destroyed, and with it every later wake.
  std::function<void()> waker() override { return wake_.waker(); }
  void request_close() override { close_requested = true; }
  std::optional<void*> create_texture(const RgbaImage& image) override {
    return renderer_->create_texture(image);
  }
  void destroy_texture(void* texture) override { renderer_->destroy_texture(texture); }
  void capture_frame(std::function<void(RgbaImage)> done) override { capture = std::move(done); }
  std::optional<KeyPress> take_key_press() override { return keys_.take(); }
  void show_accessible(AccessibleFrame frame) override {
    if (accessibility) accessibility->show(std::move(frame));
  }
  std::optional<int> take_accessible_press() override {
    return accessibility ? accessibility->take_press() : std::nullopt;
  }

  bool frame_requested = false;
  bool close_requested = false;
  std::function<void(RgbaImage)> capture;
  win32::WindowAccessibility* accessibility = nullptr;

 private:
  std::unique_ptr<win32::D3D11Renderer>& renderer_;
  KeyQueue& keys_;
  WindowWake wake_;
};

// Owns the window and everything drawn into it, torn down in reverse order.
class Win32Session {
 public:
  ~Win32Session() {
    if (dx11_backend) ImGui_ImplDX11_Shutdown();
    if (win32_backend) ImGui_ImplWin32_Shutdown();
    if (imgui) ImGui::DestroyContext(imgui);
    renderer.reset();
    if (window) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      DestroyWindow(window);
    }
    if (big_icon) DestroyIcon(big_icon);
    if (small_icon) DestroyIcon(small_icon);
    if (!class_name.empty()) UnregisterClassW(class_name.c_str(), GetModuleHandleW(nullptr));
  }

  std::wstring class_name;
  HWND window = nullptr;
  HICON big_icon = nullptr;
  HICON small_icon = nullptr;
  std::unique_ptr<win32::D3D11Renderer> renderer;
  ImGuiContext* imgui = nullptr;
  bool win32_backend = false;
  bool dx11_backend = false;
};

Status<> fail_with_os_error(const std::string& what) {
  return Status<>::fail(what + ": " + platform::last_os_error().text());
}

void set_icons(Win32Session& session, const RgbaImage& icon, unsigned dpi) {
  // The big icon stays at full size: the taskbar and the task switcher pick
  // their sizes from it. The title bar gets one scaled for it.
  session.big_icon = win32::icon_from_rgba(icon, icon.width);
  session.small_icon = win32::icon_from_rgba(icon, win32::scale_to_dpi(16, dpi));
  if (session.big_icon)
    SendMessageW(session.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(session.big_icon));
  if (session.small_icon)
    SendMessageW(session.window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(session.small_icon));
}

void refresh_fonts_texture() {
  ImGui_ImplDX11_InvalidateDeviceObjects();
  ImGui_ImplDX11_CreateDeviceObjects();
}

// The result of Present.
HRESULT draw_frame(win32::D3D11Renderer& renderer, ShellApp& app, Win32Host& host) {
  ImGui_ImplDX11_NewFrame();
  ImGui_ImplWin32_NewFrame();
  ImGui::NewFrame();
  host.frame_requested = false;
  app.run_frame(host);
  ImGui::Render();

  renderer.begin_frame(clear_colour);
  ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
  if (host.capture) {
    auto done = std::move(host.capture);
    host.capture = nullptr;
    done(renderer.read_back_buffer());
  }
  return renderer.present();
}

// After a lost device: the toolkit's drawing resources, the application's
// textures and the renderer go, and are made again on a new device (the
// hardware's, else WARP's). False when no device can be had.
bool make_device_again(Win32Session& session, ShellApp& app, Win32Host& host) {
  app.textures_lost(host);
  if (session.dx11_backend) ImGui_ImplDX11_Shutdown();
  session.dx11_backend = false;
  session.renderer.reset();
  auto renderer = win32::D3D11Renderer::create(session.window);
  if (!renderer) return false;
  session.renderer = std::move(renderer.value());
  session.dx11_backend =
      ImGui_ImplDX11_Init(session.renderer->device(), session.renderer->context());
  return session.dx11_backend && ImGui_ImplDX11_CreateDeviceObjects();
}

}  // namespace

Status<> run_window(const std::string& app_name, const WindowOptions& options,
                    const CreateApp& create_app) {
  WindowEvents events;  // outlives the window, whose procedure points to it
  events.options = options;
  Win32Session session;
  HINSTANCE instance = GetModuleHandleW(nullptr);

  const std::wstring class_name = platform::detail::widen(app_name.empty() ? "Zelto" : app_name);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_CLASSDC;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = class_name.c_str();
  if (!RegisterClassExW(&window_class))
    return fail_with_os_error("cannot register the window class");
  session.class_name = class_name;

  session.window = CreateWindowExW(window_ex_style, class_name.c_str(),
                                   platform::detail::widen(options.title).c_str(), window_style,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   nullptr, nullptr, instance, &events);
  if (!session.window) return fail_with_os_error("cannot create the window");
  HWND window = session.window;

  // The DPI is known only once the window is on a monitor.
  events.dpi = win32::dpi_for_window(window);
  const SIZE size = win32::window_size_for_client(win32::scale_to_dpi(options.width, events.dpi),
                                                  win32::scale_to_dpi(options.height, events.dpi),
                                                  window_style, window_ex_style, events.dpi);
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (options.icon) set_icons(session, *options.icon, events.dpi);

  auto renderer = win32::D3D11Renderer::create(window);
  if (!renderer) return Status<>::fail(renderer.error());
  session.renderer = std::move(renderer.value());

  IMGUI_CHECKVERSION();
  session.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is kept between runs
  io.LogFilename = nullptr;
  session.win32_backend = ImGui_ImplWin32_Init(window);
  session.dx11_backend =
      ImGui_ImplDX11_Init(session.renderer->device(), session.renderer->context());
  if (!session.win32_backend || !session.dx11_backend)
    return Status<>::fail("cannot set up Direct3D 11 drawing for the window");

  Win32Host host(session.renderer, events.keys, window);
  events.accessibility =
      std::make_unique<win32::WindowAccessibility>(window, [&events] { events.pacing.input(); });
  host.accessibility = events.accessibility.get();
  std::unique_ptr<ShellApp> app = create_app(host);
  if (!app) return Status<>::fail("the window's application could not be created");
  // The application's fonts first: the device objects include the font
  // texture, which would otherwise be rasterised once more for the
  // toolkit's own font.
  app->set_scale(static_cast<float>(events.dpi) / win32::default_dpi);
  if (!ImGui_ImplDX11_CreateDeviceObjects())
    return Status<>::fail(
        "cannot create the window's drawing resources (shader compiler d3dcompiler_47.dll)");
  events.gui_ready = true;
  ShowWindow(window, SW_SHOWDEFAULT);

  win32::SessionEndHold session_hold(window);
  events.session_may_end = [&] {
    const std::optional<std::string> reason = app->session_hold_reason();
    session_hold.follow(reason);
    return !reason;
  };
  events.session_ends = [&] { app->session_ending(win32::session_end_patience); };

  // Applies what the window procedure recorded, then draws one frame.
  bool drawing = false;
  std::optional<std::string> device_failure;
  // An update goes on without the window; only drawing needs the device.
  auto survive = [&](HRESULT result) {
    if (!win32::device_lost(result) || make_device_again(session, *app, host)) return true;
    device_failure = "the window's Direct3D 11 device was lost and cannot be made again";
    host.close_requested = true;
    return false;
  };
  auto next_frame = [&] {
    if (drawing || host.close_requested) return;
    drawing = true;
    bool new_fonts = app->before_frame(host);
    if (events.new_scale) {
      app->set_scale(*events.new_scale);
      events.new_scale.reset();
      new_fonts = true;
    }
    if (new_fonts) refresh_fonts_texture();
    if (events.new_client_size) {
      const HRESULT resized =
          session.renderer->resize(static_cast<UINT>(events.new_client_size->cx),
                                   static_cast<UINT>(events.new_client_size->cy));
      events.new_client_size.reset();
      if (!survive(resized)) {
        drawing = false;
        return;
      }
    }
    survive(draw_frame(*session.renderer, *app, host));
    session_hold.follow(app->session_hold_reason());
    events.accessibility->frame_drawn();
    events.pacing.frame_drawn(host.frame_requested);
    if (!events.keys.empty()) events.pacing.input();
    drawing = false;
  };
  events.draw_while_moving = next_frame;

  bool quit = false;
  while (!quit) {
    MSG msg;
    bool pressed = false;
    if (events.pacing.wait_for_input()) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      pressed = is_press(msg.message);
    }
    while (!pressed && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      pressed = is_press(msg.message);
    }
    if (quit || events.close_requested) break;
    next_frame();
    if (host.close_requested) break;
  }

  // The window goes away at once; the application may still finish work.
  events.draw_while_moving = nullptr;
  events.session_may_end = nullptr;
  events.session_ends = nullptr;
  events.accessibility->disconnect();
  ShowWindow(window, SW_HIDE);
  events.gui_ready = false;
  app->before_exit();
  app.reset();
  if (device_failure) return Status<>::fail(*device_failure);
  return Status<>::ok(Unit{});
}

}  // namespace zelto
