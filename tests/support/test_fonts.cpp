#include "support/test_fonts.hpp"

#include <algorithm>

#include "platform/files.hpp"

namespace zelto::testing {

std::vector<std::string> test_font_paths(const std::string& posix_path) {
  std::string wine = "Z:" + posix_path;
  std::replace(wine.begin(), wine.end(), '/', '\\');
  return {posix_path, wine};
}

std::optional<std::string> read_test_font(const std::string& posix_path) {
  for (const std::string& path : test_font_paths(posix_path)) {
    auto bytes = platform::read_file(path);
    if (bytes && !bytes.value().empty()) return std::move(bytes.value());
  }
  return std::nullopt;
}

}  // namespace zelto::testing
