/*
 * Returns fixed font path lists chosen at compile time: both are empty on Windows, and elsewhere
 * the fallback is DejaVu Sans alone.
 */
#include "platform/font_paths.hpp"

namespace zelto::platform {

std::vector<std::string> fallback_font_paths() {
#ifdef _WIN32
  return {};
#else
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
#endif
}

std::vector<std::string> coverage_font_paths() {
#ifdef _WIN32
  return {};
#else
  // Listed in the order they are tried: DejaVu, then Noto Sans and its two symbol fonts, with the
  // CJK face from a .ttc collection last.
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
          "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",
          "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
          "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
#endif
}

}  // namespace zelto::platform
