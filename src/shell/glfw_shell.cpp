// The window shell for Linux development builds: GLFW with an OpenGL 3
// context and Dear ImGui's GLFW and OpenGL 3 backends.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "shell/frame_pacing.hpp"
#include "shell/gl_readback.hpp"
#include "shell/gl_texture.hpp"
#include "shell/key_queue.hpp"
#include "shell/window_shell.hpp"
#include "shell/window_wake.hpp"
#include "shell/x11_wake.hpp"

namespace zelto {
namespace {

std::string last_glfw_error;

void remember_glfw_error(int code, const char* description) {
  last_glfw_error = std::string(description ? description : "unknown error") + " (GLFW error " +
                    std::to_string(code) + ")";
}

std::string glfw_failure(const std::string& what) {
  return last_glfw_error.empty() ? what : what + ": " + last_glfw_error;
}

// What the GLFW callbacks record between frames.
struct WindowEvents {
  FramePacing pacing;
  std::optional<float> new_scale;
  KeyQueue keys;
};

WindowEvents& events_of(GLFWwindow* window) {
  return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window));
}

std::optional<Key> window_key(int glfw_key) {
  switch (glfw_key) {
    case GLFW_KEY_TAB:
      return Key::tab;
    case GLFW_KEY_SPACE:
      return Key::space;
    case GLFW_KEY_ENTER:
      return Key::enter;
    case GLFW_KEY_KP_ENTER:
      return Key::keypad_enter;
    case GLFW_KEY_UP:
      return Key::up;
    case GLFW_KEY_DOWN:
      return Key::down;
    case GLFW_KEY_PAGE_UP:
      return Key::page_up;
    case GLFW_KEY_PAGE_DOWN:
      return Key::page_down;
    case GLFW_KEY_HOME:
      return Key::home;
    case GLFW_KEY_END:
      return Key::end;
    default:
      return std::nullopt;
  }
}

// Installed before Dear ImGui's own callbacks, which call these in turn.
void install_input_callbacks(GLFWwindow* window) {
  glfwSetCursorPosCallback(window,
                           [](GLFWwindow* w, double, double) { events_of(w).pacing.input(); });
  glfwSetMouseButtonCallback(window,
                             [](GLFWwindow* w, int, int, int) { events_of(w).pacing.input(); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { events_of(w).pacing.input(); });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
    WindowEvents& events = events_of(w);
    events.pacing.input();
    const std::optional<Key> answered = window_key(key);
    if (!answered || action == GLFW_RELEASE) return;
    // The modifiers as the system reported them with this key, not as they
    // are when the frame is drawn: a Shift let go right after its Tab counts.
    events.keys.push(KeyPress{*answered, (mods & GLFW_MOD_SHIFT) != 0,
                              (mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_ALT) != 0,
                              action == GLFW_REPEAT});
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { events_of(w).pacing.input(); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { events_of(w).pacing.input(); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { events_of(w).pacing.input(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { events_of(w).pacing.input(); });
  glfwSetFramebufferSizeCallback(window,
                                 [](GLFWwindow* w, int, int) { events_of(w).pacing.input(); });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float x, float) {
    events_of(w).new_scale = x;
    events_of(w).pacing.input();
  });
}

// GLFW 3.3 with an X input method drops a key press that carries the same
// time stamp as the last press of that key, taking it for the input method's
// copy, so two taps of a key within one millisecond (macro keys, remote
// desktops, scripted input) count as one. The window takes no text, so it
// needs no input method: while GLFW starts, XMODIFIERS names one that no
// server provides, and GLFW then reads every press straight from X. The
// variable is put back at once for the programs the window starts; nothing
// else runs yet that could read the environment meanwhile.
class NoInputMethodWhileStarting {
 public:
  NoInputMethodWhileStarting() {
    if (const char* value = std::getenv("XMODIFIERS")) previous_ = value;
    setenv("XMODIFIERS", "@im=zelto-launcher-takes-no-text", 1);
  }
  ~NoInputMethodWhileStarting() {
    if (previous_)
      setenv("XMODIFIERS", previous_->c_str(), 1);
    else
      unsetenv("XMODIFIERS");
  }
  NoInputMethodWhileStarting(const NoInputMethodWhileStarting&) = delete;
  NoInputMethodWhileStarting& operator=(const NoInputMethodWhileStarting&) = delete;

 private:
  std::optional<std::string> previous_;
};

float content_scale(GLFWwindow* window) {
  float x = 1.0f, y = 1.0f;
  glfwGetWindowContentScale(window, &x, &y);
  return x > 0.0f ? x : 1.0f;
}

// How many window-size units one logical pixel takes. Where GLFW measures
// windows in pixels (X11, Windows) that is the content scale; where it uses
// scaled screen coordinates (Wayland, macOS) the framebuffer already carries
// the scale and the factor is 1.
float size_units_per_logical_pixel(GLFWwindow* window) {
  int window_width = 0, window_height = 0, fb_width = 0, fb_height = 0;
  glfwGetWindowSize(window, &window_width, &window_height);
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  const float pixels_per_unit =
      window_width > 0 && fb_width > 0 ? static_cast<float>(fb_width) / window_width : 1.0f;
  return std::max(content_scale(window) / pixels_per_unit, 0.01f);
}

int scaled(float logical, float factor) {
  return static_cast<int>(std::lround(logical * factor));
}

void apply_size_limits(GLFWwindow* window, const WindowOptions& options, float factor) {
  glfwSetWindowSizeLimits(window, scaled(options.min_width, factor),
                          scaled(options.min_height, factor), GLFW_DONT_CARE, GLFW_DONT_CARE);
}

class GlfwHost final : public GuiHost {
 public:
  GlfwHost(KeyQueue& keys, GLFWwindow* window) : wake(x11_window_waker(window)), keys_(keys) {}
  void request_frame() override { frame_requested = true; }
  // The host goes before the window and GLFW, and with it every later wake.
  std::function<void()> waker() override { return wake.waker(); }
  void request_close() override { close_requested = true; }
  std::optional<void*> create_texture(const RgbaImage& image) override {
    return gl::create_texture(image);
  }
  void destroy_texture(void* texture) override { gl::destroy_texture(texture); }
  void capture_frame(std::function<void(RgbaImage)> done) override { capture = std::move(done); }
  std::optional<KeyPress> take_key_press() override { return keys_.take(); }

  bool frame_requested = false;
  bool close_requested = false;
  std::function<void(RgbaImage)> capture;
  WindowWake wake;

 private:
  KeyQueue& keys_;
};

// Owns GLFW, the window and the GUI context, and tears them down in reverse.
class GlfwSession {
 public:
  ~GlfwSession() {
    if (opengl_backend) ImGui_ImplOpenGL3_Shutdown();
    if (glfw_backend) ImGui_ImplGlfw_Shutdown();
    if (imgui) ImGui::DestroyContext(imgui);
    if (window) glfwDestroyWindow(window);
    if (initialised) glfwTerminate();
  }

  bool initialised = false;
  GLFWwindow* window = nullptr;
  ImGuiContext* imgui = nullptr;
  bool glfw_backend = false;
  bool opengl_backend = false;
};

void draw_frame(GLFWwindow* window, ShellApp& app, GlfwHost& host) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  host.frame_requested = false;
  app.run_frame(host);
  ImGui::Render();

  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(28 / 255.0f, 29 / 255.0f, 34 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (host.capture) {
    auto done = std::move(host.capture);
    host.capture = nullptr;
    done(gl::read_back_buffer(width, height));
  }
  glfwSwapBuffers(window);
}

}  // namespace

Status<> run_window(const std::string& app_name, const WindowOptions& options,
                    const CreateApp& create_app) {
  GlfwSession session;
  last_glfw_error.clear();
  glfwSetErrorCallback(remember_glfw_error);
  bool initialised = false;
  {
    NoInputMethodWhileStarting no_input_method;
    initialised = glfwInit() == GLFW_TRUE;
  }
  if (!initialised) return Status<>::fail(glfw_failure("cannot initialise GLFW"));
  session.initialised = true;

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_name.c_str());
  session.window = glfwCreateWindow(scaled(options.width, 1.0f), scaled(options.height, 1.0f),
                                    options.title.c_str(), nullptr, nullptr);
  if (!session.window) return Status<>::fail(glfw_failure("cannot create the window"));
  GLFWwindow* window = session.window;

  WindowEvents events;
  glfwSetWindowUserPointer(window, &events);
  const float factor = size_units_per_logical_pixel(window);
  glfwSetWindowSize(window, scaled(options.width, factor), scaled(options.height, factor));
  apply_size_limits(window, options, factor);
  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    GLFWimage icon{options.icon->width, options.icon->height,
                   const_cast<unsigned char*>(options.icon->pixels.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  session.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is kept between runs
  io.LogFilename = nullptr;
  install_input_callbacks(window);
  session.glfw_backend = ImGui_ImplGlfw_InitForOpenGL(window, true);
  session.opengl_backend = ImGui_ImplOpenGL3_Init(nullptr);
  if (!session.glfw_backend || !session.opengl_backend)
    return Status<>::fail("cannot set up OpenGL drawing for the window");

  GlfwHost host(events.keys, window);
  std::unique_ptr<ShellApp> app = create_app(host);
  if (!app) return Status<>::fail("the window's application could not be created");
  // The application's fonts first: the device objects include the font
  // texture, which would otherwise be rasterised once more for the
  // toolkit's own font.
  app->set_scale(content_scale(window));
  if (!ImGui_ImplOpenGL3_CreateDeviceObjects())
    return Status<>::fail("cannot set up OpenGL drawing for the window");
  glfwShowWindow(window);

  while (true) {
    if (events.pacing.wait_for_input()) {
      glfwWaitEvents();
      // Anything else that wakes the window may change what it shows.
      if (host.wake.take_woken())
        events.pacing.woken();
      else
        events.pacing.input();
    } else {
      glfwPollEvents();
    }
    if (glfwWindowShouldClose(window)) break;
    bool new_fonts = app->before_frame(host);
    if (events.new_scale) {
      app->set_scale(*events.new_scale);
      events.new_scale.reset();
      new_fonts = true;
      apply_size_limits(window, options, size_units_per_logical_pixel(window));
    }
    if (new_fonts) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    draw_frame(window, *app, host);
    events.pacing.frame_drawn(host.frame_requested);
    if (!events.keys.empty()) events.pacing.input();
    if (host.close_requested) break;
  }

  glfwHideWindow(window);
  app->before_exit();
  app.reset();
  return Status<>::ok(Unit{});
}

}  // namespace zelto
