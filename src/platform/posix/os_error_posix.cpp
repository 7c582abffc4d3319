#include <cerrno>
#include <cstring>

#include "platform/os_error.hpp"

namespace zelto::platform {
namespace {

// strerror_r comes in two flavours (XSI returns int, GNU returns the text);
// overloads pick whichever the C library declares.
[[maybe_unused]] std::string message_from(int result, const char* buffer) {
  return result == 0 ? std::string(buffer) : std::string();
}
[[maybe_unused]] std::string message_from(const char* result, const char*) {
  return result != nullptr ? std::string(result) : std::string();
}

}  // namespace

OsError os_error_from_code(std::uint32_t code) {
  char buffer[256] = {};
  std::string message =
      message_from(::strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer);
  if (message.empty()) message = "Unknown error";
  return {code, std::move(message)};
}

OsError invalid_argument_error(const std::string& reason) {
  OsError error = os_error_from_code(EINVAL);
  error.message += ": " + reason;
  return error;
}

OsError last_os_error() {
  return os_error_from_code(static_cast<std::uint32_t>(errno));
}

}  // namespace zelto::platform
