#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace zelto::win32 {

// How long a session that ends anyway (log-off, shutdown) waits for a change
// of installed files to finish or undo: Windows ends a program that takes
// longer to answer anyway.
inline constexpr std::chrono::milliseconds session_end_patience{5000};

// Gives Windows the application's reason for holding off the end of the
// user's session (ShutdownBlockReasonCreate), shown to a user who logs off,
// while the application gives one, and takes it back as soon as it no
// longer does. Best effort: whether the session may end is answered to
// WM_QUERYENDSESSION, reason or not.
class SessionEndHold {
 public:
  explicit SessionEndHold(HWND window) : window_(window) {}
  ~SessionEndHold() { follow(std::nullopt); }
  SessionEndHold(const SessionEndHold&) = delete;
  SessionEndHold& operator=(const SessionEndHold&) = delete;

  void follow(const std::optional<std::string>& reason);

 private:
  HWND window_;
  std::optional<std::string> reason_;
};

}  // namespace zelto::win32
