#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// The name a downloaded asset is stored under in the stage folder: the text
// after the last slash, backslash or colon of the asset's name, so a name
// with folder parts can never reach outside the stage folder. Absent when
// nothing usable is left (empty, "." or "..") or when it holds a NUL.
std::optional<std::string> asset_file_name(std::string_view asset_name);

}  // namespace zelto
