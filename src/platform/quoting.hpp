#pragma once

#include <string>
#include <vector>

namespace zelto::platform {

// Windows command-line quoting of one argument, so that the C runtime of the
// child parses it back unchanged. Portable: the same rules on every host.
std::string quote_argument(const std::string& arg);
// The whole command line: the program in double quotes, then each argument.
std::string build_command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace zelto::platform
