#include <windows.h>

#include "platform/standard_error.hpp"

namespace zelto::platform {

// The C runtime's stderr is in text mode and would turn every line feed into
// CR LF; the handle itself takes the bytes unchanged.
void write_standard_error(std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace zelto::platform
