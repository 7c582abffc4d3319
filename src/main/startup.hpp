#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/verify/release_keys.hpp"

namespace zelto {

// The name the window shell gets, whatever the window's title.
inline constexpr std::string_view app_name = "Zelto Update";

// The whole start: clean-up, installed version, release query, then either
// the installed program is started or the window opens. `args` excludes the
// program name; arguments that are not valid Unicode are left out. Returns the
// process exit code.
// `signing` holds the keys built into the executable.
int run_launcher(const std::vector<std::string>& args, const ReleaseSigning& signing);

}  // namespace zelto
