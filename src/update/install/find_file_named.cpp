#include "update/install/find_file_named.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto {

std::optional<std::string> find_file_named(const std::string& folder, std::string_view name) {
  const auto entries = platform::list_directory(folder);
  if (!entries) return std::nullopt;
  for (const auto& entry : *entries) {
    const std::string path = platform::join_path(folder, entry.name);
    const auto is_folder = platform::is_directory(path);
    if (is_folder.value_or(false)) {
      if (auto found = find_file_named(path, name)) return found;
      continue;
    }
    // Equal byte length first: lower-casing touches ASCII only, so this is
    // what makes the comparison exact for every other character.
    if (entry.name_is_valid && entry.name.size() == name.size() &&
        text::equals_ignore_ascii_case(entry.name, name)) {
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace zelto
