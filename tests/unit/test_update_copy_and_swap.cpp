#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/installed_set_fixture.hpp"
#include "update/install/copy_and_swap.hpp"
#include "update/install/install_journal.hpp"

namespace zelto {
namespace {

using platform::join_path;
using testing::contents;
using testing::names_in;
using CopyAndSwap = testing::InstalledSetTest;

TEST_F(CopyAndSwap, ReplacesProgramAndCompanionAndKeepsABackup) {
  const std::string install_dir = join_path(scratch_.path(), "Zelto app");
  ASSERT_TRUE(platform::create_directories(install_dir));
  const std::string program = join_path(install_dir, "zelto.exe");
  ASSERT_TRUE(platform::write_file_atomic(program, "old program"));
  ASSERT_TRUE(platform::write_file_atomic(join_path(install_dir, "zelto-cli.exe"), "old cli"));
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(backup())));
  ASSERT_TRUE(platform::write_file_atomic(backup(), "older backup"));

  ASSERT_TRUE(copy_and_swap_set(new_program_, unpack_dir_, program));

  EXPECT_EQ(contents(program), "new program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "new companion");
  EXPECT_EQ(contents(backup()), "old program");
  // Replaced through temporary files, none of which is left behind.
  EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
}

TEST_F(CopyAndSwap, AFirstInstallationCreatesTheFolderAndMakesNoBackup) {
  const std::string install_dir = join_path(join_path(scratch_.path(), "Zelto"), "app");
  const std::string program = join_path(install_dir, "zelto.exe");

  ASSERT_TRUE(copy_and_swap_set(new_program_, unpack_dir_, program));

  EXPECT_EQ(contents(program), "new program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "new companion");
  EXPECT_FALSE(platform::path_exists(backup()));
}

TEST_F(CopyAndSwap, AFileOfTheSetThatCannotBeReplacedFailsAndLeavesTheSetOld) {
  // A folder in a file's place cannot be moved aside. The companion moves
  // before the program, so a folder at the program path fails the set after
  // the companion was replaced: it is put back. At the companion path, the
  // set fails before the program is touched. Either way the installed set is
  // all old, nothing of the change is left, and the error is the system's.
  for (const bool at_program : {true, false}) {
    SCOPED_TRACE(at_program ? "folder at the program path" : "folder at the companion path");
    const std::string install_dir = join_path(scratch_.path(), at_program ? "a" : "b");
    const std::string program = join_path(install_dir, "zelto.exe");
    const std::string companion = join_path(install_dir, "zelto-cli.exe");
    ASSERT_TRUE(platform::create_directories(join_path(at_program ? program : companion, "in")));
    ASSERT_TRUE(platform::write_file_atomic(at_program ? companion : program,
                                            at_program ? "old cli" : "old program"));

    const auto installed = copy_and_swap_set(new_program_, unpack_dir_, program);

    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().code, 0u);
    EXPECT_NE(installed.error().text().find(" (os error "), std::string::npos);
    EXPECT_EQ(platform::is_directory(at_program ? program : companion), std::optional<bool>(true));
    EXPECT_EQ(contents(at_program ? companion : program), at_program ? "old cli" : "old program");
    EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
    EXPECT_FALSE(platform::path_exists(install_journal_path()));
  }
}

TEST_F(CopyAndSwap, WhenTheProgramCannotBeCopiedNothingInstalledChanges) {
  // Every new file is copied before anything is replaced; the program's copy
  // failing (here: its unpacked file vanished) leaves the installation whole.
  const std::string install_dir = join_path(scratch_.path(), "app");
  ASSERT_TRUE(platform::create_directories(install_dir));
  const std::string program = join_path(install_dir, "zelto.exe");
  ASSERT_TRUE(platform::write_file_atomic(program, "old program"));
  ASSERT_TRUE(platform::write_file_atomic(join_path(install_dir, "zelto-cli.exe"), "old cli"));
  ASSERT_TRUE(platform::remove_file(new_program_));

  const auto installed = copy_and_swap_set(new_program_, unpack_dir_, program);

  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, 2u);
  EXPECT_EQ(contents(program), "old program");
  EXPECT_EQ(contents(join_path(install_dir, "zelto-cli.exe")), "old cli");
  EXPECT_FALSE(platform::path_exists(backup()));
  EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
}

}  // namespace
}  // namespace zelto
