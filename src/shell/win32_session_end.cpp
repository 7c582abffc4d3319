/*
 * Keeps Windows' session-end block reason matching the requested one, calling only on change.
 */
#include "shell/win32_session_end.hpp"

#include "platform/win32/wide_text.hpp"

namespace zelto::win32 {

void SessionEndHold::follow(const std::optional<std::string>& reason) {
  if (reason == reason_) return;
  if (reason) {
    // On failure `reason_` stays unchanged, so the next call tries again.
    if (!ShutdownBlockReasonCreate(window_, platform::detail::widen(*reason).c_str())) return;
  } else {
    ShutdownBlockReasonDestroy(window_);
  }
  reason_ = reason;
}

}  // namespace zelto::win32
