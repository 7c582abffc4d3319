#pragma once

#include <string>
#include <string_view>

namespace zelto::platform {

// Files are replaced by way of a temporary file beside the target, named
// "." + target name + "." + unique part + ".zelto-tmp". The suffix is the
// launcher's alone, so a temporary file left by a copy that was killed can be
// told from anyone else's file and deleted later.
inline constexpr std::string_view temporary_suffix = ".zelto-tmp";

inline std::string temporary_name(std::string_view target_name, std::string_view unique) {
  std::string name = ".";
  name.append(target_name).append(".").append(unique).append(temporary_suffix);
  return name;
}

inline bool is_temporary_name(std::string_view name) {
  return name.size() > temporary_suffix.size() + 2 && name.front() == '.' &&
         name.substr(name.size() - temporary_suffix.size()) == temporary_suffix;
}

}  // namespace zelto::platform
