/*
 * Supplies the POSIX path rules: only '/' separates, every leading slash belongs to the root, and
 * components compare byte for byte, so case matters.
 */
#include <sys/stat.h>

#include "platform/path_rules.hpp"
#include "platform/paths.hpp"

namespace zelto::platform {

bool is_separator(char c) {
  return c == '/';
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

namespace detail {

char preferred_separator() {
  return '/';
}

std::size_t root_length(std::string_view path) {
  // For "//usr/lib" this counts 2, and for a relative "usr/lib" it counts 0.
  std::size_t n = 0;
  while (n < path.size() && path[n] == '/') ++n;
  return n;
}

bool same_component(std::string_view a, std::string_view b) {
  return a == b;
}

}  // namespace detail
}  // namespace zelto::platform
