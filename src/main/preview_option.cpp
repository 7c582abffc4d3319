/*
 * Scans the arguments for either preview option; the first match ends the scan.
 */
#include "main/preview_option.hpp"

namespace zelto {

bool is_preview(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--preview-ui" || arg == "--preview") return true;
  }
  return false;
}

}  // namespace zelto
