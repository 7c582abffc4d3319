#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "update/install/install_journal.hpp"
#include "update/install/installed_set.hpp"
#include "update/install/installer.hpp"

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

TEST_F(Installer, AFileOfTheSetThatCannotBeReplacedFailsAndLeavesTheSetOld) {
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

    const auto installed = install_files(new_program_, unpack_dir_, program);

    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().code, 0u);
    EXPECT_NE(installed.error().text().find(" (os error "), std::string::npos);
    EXPECT_EQ(platform::is_directory(at_program ? program : companion), std::optional<bool>(true));
    EXPECT_EQ(contents(at_program ? companion : program), at_program ? "old cli" : "old program");
    EXPECT_EQ(names_in(install_dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
    EXPECT_FALSE(platform::path_exists(install_journal_path()));
  }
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

// A kill between the moves leaves the journal; the next start finishes the
// change from it. Uncommitted: every old file that was moved aside goes back,
// a file new to the set goes. Committed: the old files are deleted.
TEST_F(Installer, AnInterruptedChangeIsUndoneOrCompletedFromItsJournal) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "moving");
    const std::string dir = join_path(scratch_.path(), committed ? "done" : "moving");
    ASSERT_TRUE(platform::create_directories(dir));
    const std::string program = join_path(dir, "zelto.exe");
    const std::string companion = join_path(dir, "zelto-cli.exe");
    const std::string launcher = join_path(dir, "zelto-launcher.exe");
    const std::string program_aside = join_path(dir, ".zelto.exe.old.zelto-tmp");
    const std::string companion_aside = join_path(dir, ".zelto-cli.exe.old.zelto-tmp");
    // The companion moved aside and its copy in; the program moved aside
    // (renamed, as on Windows) but its copy not yet in; a launcher new to
    // the set is in.
    ASSERT_TRUE(platform::write_file_atomic(companion, "new cli"));
    ASSERT_TRUE(platform::write_file_atomic(companion_aside, "old cli"));
    ASSERT_TRUE(platform::write_file_atomic(program_aside, "old program"));
    if (committed) {
      ASSERT_TRUE(platform::write_file_atomic(program, "new program"));
    }
    ASSERT_TRUE(platform::write_file_atomic(launcher, "new launcher"));
    const InstallJournal journal{
        committed, {{companion, companion_aside}, {launcher, ""}, {program, program_aside}}};
    ASSERT_TRUE(platform::create_directories(*platform::parent_folder(install_journal_path())));
    ASSERT_TRUE(
        platform::write_file_atomic(install_journal_path(), *install_journal_text(journal)));

    finish_interrupted_set_change();

    if (committed) {
      EXPECT_EQ(names_in(dir),
                (std::vector<std::string>{"zelto-cli.exe", "zelto-launcher.exe", "zelto.exe"}));
      EXPECT_EQ(contents(program), "new program");
      EXPECT_EQ(contents(companion), "new cli");
    } else {
      EXPECT_EQ(names_in(dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
      EXPECT_EQ(contents(program), "old program");
      EXPECT_EQ(contents(companion), "old cli");
    }
    EXPECT_FALSE(platform::path_exists(install_journal_path()));
  }
}

TEST(InstallJournal, TextRoundTripsAndAnythingElseIsRefused) {
  const InstallJournal journal{false,
                               {{"C:\\Zelto\\zelto.exe", "C:\\Zelto\\.zelto.exe.old.zelto-tmp"},
                                {"/opt/zelto/zelto-cli.exe", ""}}};
  const auto text = install_journal_text(journal);
  ASSERT_TRUE(text);
  const auto parsed = parse_install_journal(*text);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->committed);
  ASSERT_EQ(parsed->files.size(), 2u);
  EXPECT_EQ(parsed->files[0].target, journal.files[0].target);
  EXPECT_EQ(parsed->files[0].aside, journal.files[0].aside);
  EXPECT_EQ(parsed->files[1].aside, "");
  EXPECT_TRUE(parse_install_journal("zelto-install-journal 1\ncommitted\n")->committed);

  EXPECT_FALSE(install_journal_text({false, {{"a\nb", ""}}}));
  EXPECT_FALSE(install_journal_text({false, {{"", "x"}}}));
  for (const char* bad :
       {"", "zelto-install-journal 1\n", "zelto-install-journal 2\nmoving\n",
        "zelto-install-journal 1\nmoving", "zelto-install-journal 1\ndone\n",
        "zelto-install-journal 1\nmoving\n/a\n", "zelto-install-journal 1\nmoving\n\n/b\n",
        "zelto-install-journal 1\nmoving\n/a\r\n\n"}) {
    EXPECT_FALSE(parse_install_journal(bad)) << bad;
  }
}

}  // namespace
}  // namespace zelto
