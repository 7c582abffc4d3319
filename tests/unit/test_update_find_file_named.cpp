/*
 * Checks find_file_named, which searches a folder tree for a file by name. Matching ignores ASCII
 * letter case but compares other bytes exactly, a folder with the wanted name is searched into
 * rather than returned, and a missing root yields nothing. Each test builds files under a fresh
 * temporary root, which TearDown removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "update/install/find_file_named.hpp"

namespace zelto {
namespace {

namespace fs = std::filesystem;

// Goes through u8string so the returned bytes are UTF-8 whatever the platform's narrow encoding
// is.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path from_utf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

class FindFileNamed : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    // A random suffix keeps the roots of concurrent or repeated runs apart.
    root_ = fs::temp_directory_path() / ("zelto-find-" + std::to_string(seed()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps cleanup from throwing if removal fails.
    fs::remove_all(root_, ignored);
  }
  void file(const std::string& relative_utf8) {
    const fs::path relative = from_utf8(relative_utf8);
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  // Found path, relative to the root, with forward slashes.
  std::optional<std::string> find(const std::string& name) const {
    const auto found = find_file_named(utf8(root_), name);
    if (!found) return std::nullopt;
    // The result is made relative to the root with generic separators, so expectations read the
    // same on every platform.
    const std::u8string relative = from_utf8(*found).lexically_relative(root_).generic_u8string();
    return std::string(relative.begin(), relative.end());
  }

  fs::path root_;
};

TEST_F(FindFileNamed, FindsAFileTwoFoldersDeepIgnoringAsciiCase) {
  file("readme.txt");
  file("zelto-0.2.4/readme.txt");
  file("zelto-0.2.4/bin/ZELTO.EXE");
  file("zelto-0.2.4/bin/Zelto-Cli.exe");
  // The match is two folders deep, and the returned path keeps the case found on disk.
  EXPECT_EQ(find("zelto.exe"), "zelto-0.2.4/bin/ZELTO.EXE");
  EXPECT_EQ(find("zelto-cli.exe"), "zelto-0.2.4/bin/Zelto-Cli.exe");
  EXPECT_EQ(find("zelto-launcher.exe"), std::nullopt);
  // Same letters, other length: no prefix or suffix match.
  EXPECT_EQ(find("zelto.ex"), std::nullopt);
  EXPECT_EQ(find("bin"), std::nullopt);
}

TEST_F(FindFileNamed, AFolderOfThatNameIsSearchedIntoNotReturned) {
  fs::create_directories(root_ / "zelto.exe" / "inner");
  EXPECT_EQ(find("zelto.exe"), std::nullopt);
  file("zelto.exe/inner/zelto.exe");
  EXPECT_EQ(find("zelto.exe"), "zelto.exe/inner/zelto.exe");
}

TEST_F(FindFileNamed, NonAsciiLettersAreComparedExactly) {
  file("pkg/z\xC3\x89lto.exe");  // capital E with acute
  EXPECT_EQ(find("z\xC3\xA9lto.exe"), std::nullopt);
  EXPECT_EQ(find("Z\xC3\x89LTO.EXE"), "pkg/z\xC3\x89lto.exe");
}

TEST_F(FindFileNamed, AMissingFolderYieldsNothing) {
  EXPECT_EQ(find_file_named(utf8(root_ / "missing"), "zelto.exe"), std::nullopt);
}

}  // namespace
}  // namespace zelto
