#include <cstddef>

#include "platform/quoting.hpp"

// The command-line rules of the Microsoft C runtime, which every tool the
// launcher runs uses to split its command line back into arguments.
namespace zelto::platform {

std::string quote_argument(const std::string& arg) {
  const bool quoted = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
  std::string out;
  if (quoted) out += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Backslashes before a quote are read as escapes: double them, then
      // escape the quote itself.
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Before the closing quote, trailing backslashes would escape it.
  out.append(quoted ? 2 * backslashes : backslashes, '\\');
  if (quoted) out += '"';
  return out;
}

bool can_reach_tool(const std::string& program, const std::vector<std::string>& args) {
  if (program.find('\0') != std::string::npos) return false;
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) return false;
  }
  return true;
}

std::string build_command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) {
    line += ' ';
    line += quote_argument(arg);
  }
  return line;
}

}  // namespace zelto::platform
