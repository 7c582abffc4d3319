// Kept apart from glfw_shell.cpp: Xlib's header defines macros (Status, None,
// Bool) that clash with the project's names.
#include "shell/x11_wake.hpp"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <memory>

namespace zelto {

std::function<void()> x11_window_waker(GLFWwindow* window) {
  Display* shared = glfwGetX11Display();
  const Window target = glfwGetX11Window(window);
  Display* own = shared != nullptr ? XOpenDisplay(DisplayString(shared)) : nullptr;
  if (own == nullptr || target == 0) {
    if (own != nullptr) XCloseDisplay(own);
    return [] { glfwPostEmptyEvent(); };
  }
  // A client message of a type of our own, which GLFW ignores but which
  // ends its wait for events.
  const Atom type = XInternAtom(own, "ZELTO_LAUNCHER_WAKE", False);
  std::shared_ptr<Display> connection(own, [](Display* display) { XCloseDisplay(display); });
  return [connection, target, type] {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    XSendEvent(connection.get(), target, False, NoEventMask, &event);
    XFlush(connection.get());
  };
}

}  // namespace zelto
