#include <windows.h>

#include "platform/path_rules.hpp"
#include "platform/paths.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool path_exists(const std::string& path) {
  return ::GetFileAttributesW(detail::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace detail {

char preferred_separator() {
  return '\\';
}

std::size_t root_length(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // "C:" or "C:\"
  if (path.size() >= 2 && letter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  }
  // "\\server\share\" and the device forms "\\?\", "\\.\"
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::size_t pos = 2;
    for (int part = 0; part < 2; ++part) {
      while (pos < path.size() && !is_separator(path[pos])) ++pos;
      if (pos < path.size()) ++pos;  // the separator after the part
    }
    return pos;
  }
  // "\" alone: the root of the current drive
  if (!path.empty() && is_separator(path[0])) return 1;
  return 0;
}

bool same_component(std::string_view a, std::string_view b) {
  const std::wstring wa = widen(a);
  const std::wstring wb = widen(b);
  // File names on Windows compare as the file system does: ignoring case,
  // by code unit, independent of the user's locale.
  return ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace detail
}  // namespace zelto::platform
