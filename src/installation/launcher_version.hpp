#pragma once

#include <string_view>

namespace zelto {

// The launcher's own version, taken as installed when nothing else is known.
inline constexpr std::string_view launcher_version = "0.2.3";

}  // namespace zelto
