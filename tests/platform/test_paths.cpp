/*
 * Tests the string helpers join_path, parent_folder, file_name and same_path on plain strings, and
 * tests path_exists and is_directory on real files.
 */
#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "platform/platform_test_support.hpp"

namespace zelto::platform {
namespace {

TEST(JoinPath, AddsOneSeparatorOnlyWhenNeeded) {
  // "/" separates on every host.
  EXPECT_EQ(join_path("base/", "name"), "base/name");
  EXPECT_EQ(join_path("", "name"), "name");
  EXPECT_EQ(join_path("/", "tmp"), "/tmp");
  // With no trailing separator the host's own separator is inserted, so only its position is
  // checked, through is_separator. The result is "base", one separator and "name": nine
  // characters.
  const std::string joined = join_path("base", "name");
  ASSERT_EQ(joined.size(), 9u);
  EXPECT_TRUE(is_separator(joined[4]));
  EXPECT_EQ(joined.substr(0, 4), "base");
  EXPECT_EQ(joined.substr(5), "name");
}

// A bare name's parent is empty, while a root or an empty path has none. Trailing and doubled
// separators are skipped first, so "a/b/" gives "a".
TEST(ParentFolder, IsEmptyForABareNameAndAbsentForARoot) {
  EXPECT_EQ(parent_folder("zelto.exe"), "");
  EXPECT_EQ(parent_folder("a/b/zelto.exe"), "a/b");
  EXPECT_EQ(parent_folder("a/b/"), "a");
  EXPECT_EQ(parent_folder("a//b"), "a");
  EXPECT_EQ(parent_folder("/zelto.exe"), "/");
  EXPECT_EQ(parent_folder("/"), std::nullopt);
  EXPECT_EQ(parent_folder(""), std::nullopt);
}

TEST(FileName, IsTheLastComponent) {
  EXPECT_EQ(file_name("a/b/zelto-launcher.exe"), "zelto-launcher.exe");
  EXPECT_EQ(file_name("zelto.exe"), "zelto.exe");
  // A trailing separator is skipped, so the last component is "b"; a root has no name.
  EXPECT_EQ(file_name("a/b/"), "b");
  EXPECT_EQ(file_name("/"), "");
  EXPECT_EQ(file_name(""), "");
}

TEST(SamePath, ComparesComponentByComponent) {
  EXPECT_TRUE(same_path("/a/b/zelto.exe", "/a//b/zelto.exe"));
  EXPECT_TRUE(same_path("/a/b/", "/a/b"));
  EXPECT_FALSE(same_path("/a/b", "/a/c"));
  // An absolute path never matches a relative one.
  EXPECT_FALSE(same_path("/a/b", "a/b"));
  EXPECT_FALSE(same_path("/a/b", "/a/b/c"));
}

TEST(PathExists, IsTrueForFilesAndFoldersOnly) {
  testing::TempFolder temp;
  testing::write_text_file(temp / "file.txt", "x");
  ASSERT_TRUE(create_directories(temp / "folder"));
  EXPECT_TRUE(path_exists(temp / "file.txt"));
  EXPECT_TRUE(path_exists(temp / "folder"));
  EXPECT_FALSE(path_exists(temp / "missing"));
  EXPECT_FALSE(path_exists(join_path(temp / "missing", "below")));
  EXPECT_EQ(is_directory(temp / "file.txt"), false);
  EXPECT_EQ(is_directory(temp / "folder"), true);
  // is_directory tells a file (false) apart from a missing path (nullopt).
  EXPECT_EQ(is_directory(temp / "missing"), std::nullopt);
}

}  // namespace
}  // namespace zelto::platform
