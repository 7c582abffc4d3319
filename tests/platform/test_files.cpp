/*
 * Tests the file helpers inside a temporary folder: atomic writes, reads, copies, replacements,
 * renames, and folder creation, listing and removal. Each case also checks what is left behind on
 * success and on failure. names_in returns a folder's names sorted, so comparisons do not depend
 * on listing order, and any leftover temporary file shows up in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/platform_test_support.hpp"

namespace zelto::platform {
namespace {

using testing::read_text_file;
using testing::TempFolder;
using testing::write_text_file;

// Every entry must carry a valid name. A failed listing gives an empty list plus a failed
// expectation.
std::vector<std::string> names_in(const std::string& folder) {
  const auto entries = list_directory(folder);
  EXPECT_TRUE(entries) << folder;
  std::vector<std::string> names;
  if (entries) {
    for (const DirEntry& e : *entries) {
      EXPECT_TRUE(e.name_is_valid) << e.name;
      names.push_back(e.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, WriteFileAtomicCreatesAndReplacesWithoutLeftovers) {
  TempFolder temp;
  const std::string config = temp / "launcher_config.json";
  write_text_file(config, "{\"installed_version\": \"0.2.3\"}");
  EXPECT_EQ(read_text_file(config), "{\"installed_version\": \"0.2.3\"}");
  write_text_file(config, "{}");
  EXPECT_EQ(read_text_file(config), "{}");
  // Only the config remains, so neither write left a temporary file behind.
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"launcher_config.json"});

  const auto into_missing_folder = write_file_atomic(temp / "missing/config.json", "x");
  ASSERT_FALSE(into_missing_folder);
  // The failure carries a readable message, not just a code.
  EXPECT_FALSE(into_missing_folder.error().message.empty());
}

TEST(Files, ReadingAMissingFileGivesTheSystemsError) {
  TempFolder temp;
  const auto bytes = read_file(temp / "nothing.json");
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().code, 2u);
}

TEST(Files, BinaryContentSurvivesWriteCopyAndReplace) {
  TempFolder temp;
  std::string bytes;
  // Because 7 and 256 share no factor, i * 7 % 256 walks every byte value, NUL and line ends
  // included. For example, i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  write_text_file(temp / "a.bin", bytes);
  ASSERT_TRUE(copy_file(temp / "a.bin", temp / "b.bin"));
  ASSERT_TRUE(replace_file(temp / "a.bin", temp / "c.bin"));
  EXPECT_TRUE(read_text_file(temp / "b.bin") == bytes);
  EXPECT_TRUE(read_text_file(temp / "c.bin") == bytes);
  // replace_file leaves its source in place.
  EXPECT_TRUE(read_text_file(temp / "a.bin") == bytes);
}

TEST(Files, CopyAndReplaceOverwriteAnExistingFile) {
  TempFolder temp;
  write_text_file(temp / "new.exe", "new program");
  // The old contents are longer than the new ones, so a copy that failed to truncate would leave
  // their tail visible.
  write_text_file(temp / "copied.exe", "old program, longer than the new one");
  write_text_file(temp / "replaced.exe", "old program, longer than the new one");
  ASSERT_TRUE(copy_file(temp / "new.exe", temp / "copied.exe"));
  ASSERT_TRUE(replace_file(temp / "new.exe", temp / "replaced.exe"));
  EXPECT_EQ(read_text_file(temp / "copied.exe"), "new program");
  EXPECT_EQ(read_text_file(temp / "replaced.exe"), "new program");
  // The temporary file of the replacement is gone.
  EXPECT_EQ(names_in(temp.path()),
            (std::vector<std::string>{"copied.exe", "new.exe", "replaced.exe"}));
}

TEST(Files, CopyAndReplaceFailWithoutTouchingTheTarget) {
  TempFolder temp;
  write_text_file(temp / "zelto.exe", "installed");
  const auto copied = copy_file(temp / "missing.exe", temp / "zelto.exe");
  ASSERT_FALSE(copied);
  // 2 is the system's file-not-found code.
  EXPECT_EQ(copied.error().code, 2u);
  const auto replaced = replace_file(temp / "missing.exe", temp / "zelto.exe");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().code, 2u);
  EXPECT_EQ(read_text_file(temp / "zelto.exe"), "installed");
  // A failed copy or replace leaves the target unchanged and leaves no temporary file.
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"zelto.exe"});
  // The destination folder must exist.
  EXPECT_FALSE(copy_file(temp / "zelto.exe", temp / "missing/zelto.exe"));
}

TEST(Files, RenameReplacesAnExistingFile) {
  TempFolder temp;
  write_text_file(temp / "zelto-launcher.exe", "running launcher");
  write_text_file(temp / "zelto-launcher.old.exe", "older copy");
  // rename_file overwrites an existing target.
  ASSERT_TRUE(rename_file(temp / "zelto-launcher.exe", temp / "zelto-launcher.old.exe"));
  EXPECT_FALSE(path_exists(temp / "zelto-launcher.exe"));
  EXPECT_EQ(read_text_file(temp / "zelto-launcher.old.exe"), "running launcher");
  const auto missing = rename_file(temp / "zelto-launcher.exe", temp / "other.exe");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, 2u);
}

TEST(Files, FoldersAreCreatedListedAndRemovedWithTheirContents) {
  TempFolder temp;
  const std::string stage = temp / "zelto_update_stage";
  const std::string deep = join_path(join_path(stage, "extracted"), "Zelto Windows");
  ASSERT_TRUE(create_directories(deep));
  // Creating folders that already exist succeeds.
  ASSERT_TRUE(create_directories(deep));  // already there
  write_text_file(join_path(deep, "zelto.exe"), "x");
  write_text_file(join_path(stage, "zelto-windows.zip"), "zip");
  // A non-ASCII name must come back unchanged from the listing.
  write_text_file(join_path(stage, "Cài đặt.txt"), "notes");

  EXPECT_EQ(names_in(stage),
            (std::vector<std::string>{"Cài đặt.txt", "extracted", "zelto-windows.zip"}));
  // A missing folder gives nullopt, not an empty list.
  EXPECT_EQ(list_directory(temp / "missing"), std::nullopt);

  // A file in the way of a folder is an error.
  EXPECT_FALSE(create_directories(join_path(join_path(stage, "zelto-windows.zip"), "sub")));

  ASSERT_TRUE(remove_file(join_path(stage, "zelto-windows.zip")));
  // Removing a file twice fails the second time, and remove_all on a folder that is already gone
  // fails too.
  EXPECT_FALSE(remove_file(join_path(stage, "zelto-windows.zip")));
  ASSERT_TRUE(remove_all(stage));
  EXPECT_FALSE(path_exists(stage));
  EXPECT_FALSE(remove_all(stage));
  EXPECT_TRUE(names_in(temp.path()).empty());
}

}  // namespace
}  // namespace zelto::platform
