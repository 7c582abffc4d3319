#include "platform/os_error.hpp"

namespace zelto::platform {

std::string OsError::text() const {
  // Appended piece by piece: GCC 12 misreads `string + " (os error " + ...`
  // in optimised builds as an overlapping copy (-Wrestrict).
  std::string shown = message;
  shown += " (os error ";
  shown += std::to_string(code);
  shown += ")";
  return shown;
}

}  // namespace zelto::platform
