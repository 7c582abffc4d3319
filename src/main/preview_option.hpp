#pragma once

#include <string>
#include <vector>

namespace zelto {

// True when "--preview-ui" or "--preview" is among the arguments (exact,
// case-sensitive); every other argument is ignored.
bool is_preview(const std::vector<std::string>& args);

}  // namespace zelto
