/*
 * Shows an ownerless error box with one OK button, brought to the foreground, with title and text
 * widened for the wide API.
 */
#include <windows.h>

#include "platform/error_box.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {

void show_error_box(const std::string& title, const std::string& text) {
  (void)::MessageBoxW(nullptr, detail::widen(text).c_str(), detail::widen(title).c_str(),
                      MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace zelto::platform
