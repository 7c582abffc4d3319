/*
 * Helpers for font tests. They find a font file at its POSIX path or at the same path written for
 * drive Z: with backslashes, make repeatable pseudo-random bytes, and provide a scratch WINDIR
 * whose Fonts folder the tests fill with put.
 */
#include "support/test_fonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto::testing {

std::vector<std::string> test_font_paths(const std::string& posix_path) {
  std::string wine = "Z:" + posix_path;
  std::replace(wine.begin(), wine.end(), '/', '\\');
  return {posix_path, wine};
}

std::optional<std::string> read_test_font(const std::string& posix_path) {
  for (const std::string& path : test_font_paths(posix_path)) {
    auto bytes = platform::read_file(path);
    // An empty file counts as not found, and the next path is tried.
    if (bytes && !bytes.value().empty()) return std::move(bytes.value());
  }
  return std::nullopt;
}

std::string random_bytes(std::size_t size, std::string head) {
  // The fixed seed gives the same bytes on every run. head stays at the start, and a head already
  // at least size long is returned uncut.
  std::mt19937 generator(20261215);
  std::uniform_int_distribution<int> byte(0, 255);
  while (head.size() < size) head.push_back(static_cast<char>(byte(generator)));
  return head;
}

// WINDIR points at the scratch folder for the life of the object, so lookups based on WINDIR reach
// the scratch Fonts folder.
FontFolder::FontFolder() : windir_env_("WINDIR", windir_.path()) {
  (void)platform::create_directories(fonts());
}

std::string FontFolder::fonts() const {
  return platform::join_path(windir_.path(), "Fonts");
}

void FontFolder::put(const std::string& name, const std::string& bytes) const {
  // ASSERT_TRUE in a helper returns only from put, not from the calling test, though the failure
  // still marks the test as failed.
  ASSERT_TRUE(platform::write_file_atomic(platform::join_path(fonts(), name), bytes));
}

}  // namespace zelto::testing
