#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// Depth-first search of `folder` for a file called `name` (ASCII case
// ignored). Entries are visited in the order the file system lists them and
// a sub-folder is searched as soon as it is met, so a match inside a folder
// listed first wins. Folders are searched into, never returned.
std::optional<std::string> find_file_named(const std::string& folder, std::string_view name);

}  // namespace zelto
