#include "update/asset_file_name.hpp"

namespace zelto {

std::optional<std::string> asset_file_name(std::string_view asset_name) {
  const auto cut = asset_name.find_last_of("/\\:");
  const std::string_view last =
      cut == std::string_view::npos ? asset_name : asset_name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  // Every file API and command line ends the name at a NUL, so the file
  // written would not be the one read back.
  if (last.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(last);
}

}  // namespace zelto
