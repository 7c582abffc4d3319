#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/environment.hpp"

namespace zelto::platform {

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

std::optional<std::string> read_own_executable_path() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    // Possibly cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::optional<std::string> own_executable_path() {
  // Read once: once an update renames a new launcher over this one's file,
  // /proc/self/exe reads "... (deleted)", a path that names nothing.
  static const std::optional<std::string> path = read_own_executable_path();
  return path;
}

std::string temp_dir() {
  std::string dir = get_env("TMPDIR").value_or("");
  if (dir.empty()) dir = "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace zelto::platform
