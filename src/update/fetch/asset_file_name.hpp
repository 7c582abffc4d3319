#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// The name a downloaded asset is stored under in the stage folder: the text
// after the last slash, backslash or colon of the asset's name, so a name
// with folder parts can never reach outside the stage folder. Absent when
// nothing usable is left (empty, "." or "..") and when what is left holds a
// control character: a NUL would cut the tool's command line short there,
// and Windows allows none of them in a file name.
std::optional<std::string> asset_file_name(std::string_view asset_name);

}  // namespace zelto
