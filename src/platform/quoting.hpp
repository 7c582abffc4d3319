#pragma once

#include <string>
#include <vector>

namespace zelto::platform {

// Windows command-line quoting of one argument, so that the C runtime of the
// child parses it back unchanged. Portable: the same rules on every host.
// The MSVC C runtime's rules: an argument that is empty or holds a blank or a
// tab is quoted; `"` becomes `\"`; backslashes before a quote, and at the end
// of a quoted argument, are doubled.
std::string quote_argument(const std::string& arg);
// The whole command line: the program in double quotes, then each argument.
std::string build_command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace zelto::platform
