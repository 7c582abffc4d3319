/*
 * Tests the removal of temporary files the launcher leaves behind after an interrupted write.
 * remove_leftover_temporaries deletes, in one folder, the files whose names
 * platform::temporary_name would produce and keeps everything else, including a folder with such a
 * name. remove_leftover_temporaries_of_launcher applies this to three folders: the data folder
 * under APPDATA, its backup folder, and the app folder under LOCALAPPDATA. Both variables are
 * redirected into a scratch folder for the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_name.hpp"
#include "support/test_env.hpp"
#include "update/install/leftover_temporaries.hpp"

namespace zelto {
namespace {

// Lists a folder's entry names in sorted order, so results compare whatever order the listing
// returns; a folder that cannot be listed gives an empty list.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry :
       platform::list_directory(folder).value_or(std::vector<platform::DirEntry>{}))
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LeftoverTemporaries, OnlyTheLaunchersOwnTemporaryFilesAreDeleted) {
  testing::TempFolder folder("leftovers");
  const std::string ours[] = {
      platform::temporary_name("zelto.exe", "a1B2c3"),
      platform::temporary_name("zelto-launcher.exe", "4242.7"),
      platform::temporary_name("zelto-cli.exe", "x"),
  };
  // Near misses of the temporary naming, each lacking part of the pattern or adding to it, which
  // must all survive.
  const std::string others[] = {
      "zelto.exe",
      ".zelto.exe.a1B2c3",  // no suffix
      "notes.zelto-tmp",    // no leading dot
      ".zelto-tmp",         // the suffix alone
      ".zelto.exe.zelto-tmp.txt",
  };
  for (const auto& name : ours) folder.write(name, "partial copy");
  for (const auto& name : others) folder.write(name, "kept");
  // A folder named like a temporary file checks that only files are removed.
  const std::string linked_folder = platform::join_path(folder.path(), ".folder.1.zelto-tmp");
  ASSERT_TRUE(platform::create_directories(linked_folder));

  for (const auto& name : ours) EXPECT_TRUE(platform::is_temporary_name(name)) << name;
  remove_leftover_temporaries(folder.path());

  std::vector<std::string> expected(std::begin(others), std::end(others));
  expected.push_back(".folder.1.zelto-tmp");  // a folder is never one of ours
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder.path()), expected);
}

TEST(LeftoverTemporaries, EveryStartClearsTheDataBackupAndInstallFolders) {
  testing::TempFolder scratch("leftover start");
  const std::string appdata = platform::join_path(scratch.path(), "appdata");
  const std::string localappdata = platform::join_path(scratch.path(), "localappdata");
  // Redirecting both variables makes the launcher's folders resolve inside the scratch folder
  // while the test runs.
  testing::ScopedEnv appdata_env("APPDATA", appdata);
  testing::ScopedEnv localappdata_env("LOCALAPPDATA", localappdata);
  const std::string data = platform::join_path(appdata, "Zelto");
  const std::vector<std::string> folders = {
      data, platform::join_path(data, "backup"),
      platform::join_path(platform::join_path(localappdata, "Zelto"), "app")};
  for (const std::string& folder : folders) {
    ASSERT_TRUE(platform::create_directories(folder));
    ASSERT_TRUE(platform::write_file_atomic(
        platform::join_path(folder, platform::temporary_name("launcher_config.json", "k1")), "x"));
    ASSERT_TRUE(platform::write_file_atomic(platform::join_path(folder, "user.json"), "kept"));
  }

  remove_leftover_temporaries_of_launcher();

  for (const std::string& folder : folders) {
    std::vector<std::string> expected{"user.json"};
    // The data folder also holds the backup folder that the loop created, and sorting puts backup
    // before user.json.
    if (folder == data) expected.insert(expected.begin(), "backup");
    EXPECT_EQ(names_in(folder), expected) << folder;
  }
}

}  // namespace
}  // namespace zelto
