#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelto::platform {

// The process's arguments after the program name, as UTF-8. An argument that
// is not valid Unicode (Windows: an unpaired surrogate; POSIX: invalid UTF-8)
// is absent, so it can match no option. On Windows `argc`/`argv` are not used:
// the command line is read as UTF-16 from the system.
std::vector<std::optional<std::string>> command_line_arguments(int argc, char** argv);

}  // namespace zelto::platform
