/*
 * Reduces an asset's name to its last slash, backslash or colon part, and rejects empty, ".", ".."
 * and any byte below 0x20.
 */
#include "update/fetch/asset_file_name.hpp"

namespace zelto {

std::optional<std::string> asset_file_name(std::string_view asset_name) {
  const auto cut = asset_name.find_last_of("/\\:");
  // For "dl/x\y:app.zip" the last cut is at the colon, which leaves "app.zip".
  const std::string_view last =
      cut == std::string_view::npos ? asset_name : asset_name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  for (const char c : last) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  return std::string(last);
}

}  // namespace zelto
