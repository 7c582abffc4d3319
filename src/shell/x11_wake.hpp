#pragma once

#include <functional>

struct GLFWwindow;

namespace zelto {

// How another thread wakes the GLFW shell's wait for input. GLFW 3.3's own
// glfwPostEmptyEvent sends through the window's X connection from the
// calling thread, and Xlib may then read the event off the socket there,
// into the queue, while the main thread is about to sleep on that socket: the
// wake is lost. This posts through an X connection of its own instead, so
// only the main thread ever reads the window's socket. The connection goes
// with the returned function (falls back to glfwPostEmptyEvent when a second
// connection cannot be opened).
std::function<void()> x11_window_waker(GLFWwindow* window);

}  // namespace zelto
