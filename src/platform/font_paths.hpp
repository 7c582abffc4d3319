#pragma once

#include <string>
#include <vector>

namespace zelto::platform {

// Fonts to try when none of the Windows system fonts can be read: empty on
// Windows, a common Unicode sans-serif font on other systems (development
// builds), so the Vietnamese texts still render.
std::vector<std::string> fallback_font_paths();

// Fonts of the system that fill in characters the chosen font lacks (symbols,
// other scripts, CJK), tried in this order after the Windows folder's own:
// none on Windows, the DejaVu and Noto fonts where they are installed on
// other systems.
std::vector<std::string> coverage_font_paths();

}  // namespace zelto::platform
