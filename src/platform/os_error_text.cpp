#include "platform/os_error.hpp"

namespace zelto::platform {

std::string OsError::text() const {
  return message + " (os error " + std::to_string(code) + ")";
}

}  // namespace zelto::platform
