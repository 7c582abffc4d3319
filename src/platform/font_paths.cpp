#include "platform/font_paths.hpp"

namespace zelto::platform {

std::vector<std::string> fallback_font_paths() {
#ifdef _WIN32
  return {};
#else
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
#endif
}

}  // namespace zelto::platform
