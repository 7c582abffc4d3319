#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "shell/accessible_screen.hpp"

namespace zelto::win32 {

class ClientAccessible;

// The window's contents for screen readers (NVDA, Narrator, JAWS): the client
// area's IAccessible, answered from WM_GETOBJECT, whose simple children are
// the elements of the frame last drawn; and the WinEvents that announce what
// changed, raised when the frame showing the change is on screen. Lives on
// the window's thread, as every call reaches it there.
//
// Nothing is loaded before a client asks: COM and the accessibility library
// (ole32, oleaut32, oleacc) are loaded on the first WM_GETOBJECT.
class WindowAccessibility {
 public:
  // `wake` is called when a client pressed a button, so that a frame is drawn
  // to act on it.
  WindowAccessibility(HWND window, std::function<void()> wake);
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;

  // The window procedure's messages: the answer to WM_GETOBJECT for the
  // client area; none for every other object and message, which the
  // procedure then handles as before (focus changes are noted on the way).
  std::optional<LRESULT> handle(UINT message, WPARAM w_param, LPARAM l_param);

  // What the frame being drawn shows; taken up by `frame_drawn`.
  void show(AccessibleFrame frame);
  // The frame is on screen: its elements are what clients read from now on,
  // and its changes are announced.
  void frame_drawn();
  // WM_SETFOCUS and WM_KILLFOCUS: with the window's focus, the focused
  // element's is announced at the next frame.
  void focus_changed(bool focused);
  // The oldest button a client pressed (its element key).
  std::optional<int> take_press();

  // Every later call of a client fails, and nothing is announced any more.
  // Called before the window hides: a call that arrives while it hides would
  // otherwise wait and then be answered as if nothing had closed.
  void disconnect();

 private:
  friend class ClientAccessible;
  std::optional<LRESULT> answer(WPARAM w_param, LPARAM l_param);

  HWND window_;
  std::function<void()> wake_;
  ClientAccessible* object_ = nullptr;  // created on the first request
  bool com_initialised_ = false;
  bool disconnected_ = false;
  bool announce_focus_ = false;
  std::optional<AccessibleFrame> pending_;
  std::vector<AccessibleElement> shown_;
  std::deque<int> presses_;
};

}  // namespace zelto::win32
