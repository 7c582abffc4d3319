#pragma once

#include <string>
#include <vector>

namespace zelto::platform {

// Fonts to try when none of the Windows system fonts can be read: empty on
// Windows, a common Unicode sans-serif font on other systems (development
// builds), so the Vietnamese texts still render.
std::vector<std::string> fallback_font_paths();

}  // namespace zelto::platform
