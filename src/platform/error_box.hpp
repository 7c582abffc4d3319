#pragma once

#include <string>

namespace zelto::platform {

// Shows `text` in the system's own message box, with an error icon, and
// returns once the user has dismissed it: for the one failure a user started
// from Explorer would otherwise never hear of, as such a program has no
// standard error to read. Returns at once when no box can be shown (no
// desktop). POSIX: nothing; the development build reports on standard error.
void show_error_box(const std::string& title, const std::string& text);

}  // namespace zelto::platform
