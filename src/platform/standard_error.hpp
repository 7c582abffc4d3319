#pragma once

#include <string_view>

namespace zelto::platform {

// Writes `bytes` to the standard error stream exactly as given: no line-end
// translation (a "\n" stays one line feed on Windows too). Failures, such as
// a windowed program started without a standard error, are ignored.
void write_standard_error(std::string_view bytes);

}  // namespace zelto::platform
