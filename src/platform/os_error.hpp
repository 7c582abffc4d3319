#pragma once

#include <cstdint>
#include <string>

namespace zelto::platform {

// An operating-system error: the system's code and its message.
struct OsError {
  std::uint32_t code = 0;
  std::string message;

  // "message (os error N)", the form shown to the user.
  std::string text() const;
};

// The error of the calling thread's last failed system call.
OsError last_os_error();
// The error for a given system code, with the system's message for it.
OsError os_error_from_code(std::uint32_t code);
// The system's invalid-argument error (ERROR_INVALID_PARAMETER, EINVAL), its
// message followed by ": " and `reason`.
OsError invalid_argument_error(const std::string& reason);

}  // namespace zelto::platform
