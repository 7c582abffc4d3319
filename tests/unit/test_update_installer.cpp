#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "update/installer.hpp"

namespace zelto {
namespace {

using platform::join_path;
using testing::ScopedEnv;
using testing::TempFolder;

std::string contents(const std::string& path) {
  const auto read = platform::read_file(path);
  return read ? read.value() : "<missing>";
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (const auto entries = platform::list_directory(folder)) {
    for (const auto& entry : *entries) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The installed files and an unpacked package, in scratch folders; the
// launcher data folder (where the backup goes) lies there too. The package
// holds no launcher, so the test program's own file is never touched.
class Installer : public ::testing::Test {
 protected:
  Installer() : appdata_("APPDATA", join_path(scratch_.path(), "appdata")) {}

  void SetUp() override {
    unpack_dir_ = join_path(scratch_.path(), "extracted");
    const std::string bin = join_path(join_path(unpack_dir_, "zelto-0.2.4"), "bin");
    ASSERT_TRUE(platform::create_directories(bin));
    new_program_ = join_path(bin, "zelto.exe");
    ASSERT_TRUE(platform::write_file_atomic(new_program_, "new program"));
    ASSERT_TRUE(platform::write_file_atomic(join_path(bin, "ZELTO-CLI.EXE"), "new companion"));
  }

  std::string backup() const {
    return join_path(join_path(join_path(join_path(scratch_.path(), "appdata"), "Zelto"), "backup"),
                     "zelto.prev.exe");
  }

  TempFolder scratch_{"installer"};
  ScopedEnv appdata_;
  std::string unpack_dir_;
  std::string new_program_;
};

TEST_F(Installer, ReplacesProgramAndCompanionAndKeepsABackup) {
  const std::string install_dir = join_path(scratch_.path(), "Zelto app");
  ASSERT_TRUE(platform::create_directories(install_dir));
  const std::string program = join_path(install_dir, "zelto.exe");
  ASSERT_TRUE(platform::write_file_atomic(program, "old program"));
  ASSERT_TRUE(platform::write_file_atomic(join_path(install_dir, "zelto-cli.exe"), "old cli"));
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(backup())));
  ASSERT_TRUE(platform::write_file_atomic(backup(), "older backup"));

  ASSERT_TRUE(install_files(new_program_, unpack_dir_, program));

  EXPECT_EQ(contents(program), "new program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "new companion");
  EXPECT_EQ(contents(backup()), "old program");
  // Replaced through temporary files, none of which is left behind.
  EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
}

TEST_F(Installer, AFirstInstallationCreatesTheFolderAndMakesNoBackup) {
  const std::string install_dir = join_path(join_path(scratch_.path(), "Zelto"), "app");
  const std::string program = join_path(install_dir, "zelto.exe");

  ASSERT_TRUE(install_files(new_program_, unpack_dir_, program));

  EXPECT_EQ(contents(program), "new program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "new companion");
  EXPECT_FALSE(platform::path_exists(backup()));
}

TEST_F(Installer, AProgramPathThatCannotBeReplacedFailsWithTheSystemText) {
  // A folder in the program file's place cannot be replaced by a file.
  const std::string install_dir = join_path(scratch_.path(), "app");
  const std::string program = join_path(install_dir, "zelto.exe");
  ASSERT_TRUE(platform::create_directories(join_path(program, "inside")));

  const auto installed = install_files(new_program_, unpack_dir_, program);

  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().code, 0u);
  EXPECT_NE(installed.error().text().find(" (os error "), std::string::npos);
  EXPECT_EQ(platform::is_directory(program), std::optional<bool>(true));
  EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
}

TEST_F(Installer, WhenTheProgramCannotBeCopiedNothingInstalledChanges) {
  // Every new file is copied before anything is replaced; the program's copy
  // failing (here: its unpacked file vanished) leaves the installation whole.
  const std::string install_dir = join_path(scratch_.path(), "app");
  ASSERT_TRUE(platform::create_directories(install_dir));
  const std::string program = join_path(install_dir, "zelto.exe");
  ASSERT_TRUE(platform::write_file_atomic(program, "old program"));
  ASSERT_TRUE(platform::write_file_atomic(join_path(install_dir, "zelto-cli.exe"), "old cli"));
  ASSERT_TRUE(platform::remove_file(new_program_));

  const auto installed = install_files(new_program_, unpack_dir_, program);

  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, 2u);
  EXPECT_EQ(contents(program), "old program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "old cli");
  EXPECT_FALSE(platform::path_exists(backup()));
  EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
}

}  // namespace
}  // namespace zelto
