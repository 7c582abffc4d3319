#pragma once

#include <optional>
#include <string>
#include <string_view>

// Path texts are UTF-8. Separators are those of the host: "\" and "/" on
// Windows, "/" elsewhere.
namespace zelto::platform {

bool is_separator(char c);

// `base` + separator + `name`; no separator added when `base` already ends
// with one; an empty `base` gives `name` alone.
std::string join_path(std::string_view base, std::string_view name);

// The folder part of `path`: "" for a bare name, absent for a root or an
// empty path.
std::optional<std::string> parent_folder(std::string_view path);

// Last component of `path`.
std::string_view file_name(std::string_view path);

// A path exists when its attributes can be queried (file or folder).
bool path_exists(const std::string& path);

// True when both paths name the same file, compared component by component
// (Windows: ignoring case).
bool same_path(std::string_view a, std::string_view b);

}  // namespace zelto::platform
