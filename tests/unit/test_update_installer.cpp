#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "update/install/install_journal.hpp"
#include "update/install/install_transaction.hpp"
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
  Installer()
      : appdata_("APPDATA", join_path(scratch_.path(), "appdata")),
        localappdata_("LOCALAPPDATA", join_path(scratch_.path(), "localappdata")) {}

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
  ScopedEnv localappdata_;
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

    EXPECT_TRUE(finish_interrupted_set_change());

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

// The journal a run writes, as a kill leaves it at each step of one file:
// the journal may lag one step behind the disk, never lead it. The next
// start puts the set back from it whatever the step.
TEST_F(Installer, AReplayPutsTheOldFileBackAtEveryStepOfAMove) {
  using P = InstallJournal::Progress;
  struct Step {
    const char* name;
    P recorded;
    bool aside_made;  // the old file has its second name
    bool copy_in;     // the copy has taken the target's place
  };
  const Step steps[] = {
      {"journaled", P::waiting, false, false},
      {"aside, unrecorded", P::waiting, true, false},
      {"aside", P::aside, true, false},
      {"in, unrecorded", P::aside, true, true},
      {"in", P::in, true, true},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string dir = join_path(scratch_.path(), "step" + std::to_string(n++));
    ASSERT_TRUE(platform::create_directories(dir));
    const std::string program = join_path(dir, "zelto.exe");
    const std::string aside = join_path(dir, ".zelto.exe.r1.zelto-aside");
    const std::string copy = join_path(dir, ".zelto.exe.c1.zelto-tmp");
    const std::string launcher = join_path(dir, "zelto-launcher.exe");  // new to the set
    const std::string launcher_copy = join_path(dir, ".zelto-launcher.exe.c2.zelto-tmp");
    // Another run's aside, and a file under the name earlier launchers used:
    // neither is this run's, and neither may be touched.
    const std::string foreign = join_path(dir, ".zelto.exe.r0.zelto-aside");
    ASSERT_TRUE(platform::write_file_atomic(foreign, "another run's old program"));
    ASSERT_TRUE(platform::write_file_atomic(launcher, "new launcher"));  // moved in, recorded
    ASSERT_TRUE(platform::write_file_atomic(step.copy_in ? program : copy, "new program"));
    if (step.aside_made) {
      ASSERT_TRUE(platform::write_file_atomic(aside, "old program"));
    } else {
      ASSERT_TRUE(platform::write_file_atomic(program, "old program"));
    }
    const InstallJournal journal{
        false, {{launcher, "", launcher_copy, P::in}, {program, aside, copy, step.recorded}}, "r1"};
    ASSERT_TRUE(platform::create_directories(*platform::parent_folder(install_journal_path())));
    ASSERT_TRUE(
        platform::write_file_atomic(install_journal_path(), *install_journal_text(journal)));

    EXPECT_TRUE(finish_interrupted_set_change());

    EXPECT_EQ(contents(program), "old program");
    EXPECT_EQ(contents(foreign), "another run's old program");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{".zelto.exe.r0.zelto-aside", "zelto.exe"}));
    EXPECT_FALSE(platform::path_exists(install_journal_path()));
  }
}

// While an old file cannot be put back, the journal stays with what is still
// to do, the change reads as not settled (so the start's clean-ups wait),
// and the aside stays; a later start finishes it.
TEST_F(Installer, AnUndoThatCannotFinishKeepsTheJournalAndTheAsideUntilItCan) {
  using P = InstallJournal::Progress;
  const std::string dir = join_path(scratch_.path(), "held");
  // Both moved in. The program's place cannot be written while a file
  // stands where its folder should be: a stand-in, on every system, for a
  // file held past the patience.
  const std::string blocked = join_path(dir, "bin");
  const std::string program = join_path(blocked, "zelto.exe");
  const std::string companion = join_path(dir, "zelto-cli.exe");
  const std::string program_aside = join_path(dir, ".zelto.exe.r1.zelto-aside");
  const std::string companion_aside = join_path(dir, ".zelto-cli.exe.r1.zelto-aside");
  ASSERT_TRUE(platform::create_directories(dir));
  ASSERT_TRUE(platform::write_file_atomic(blocked, "not a folder"));
  ASSERT_TRUE(platform::write_file_atomic(program_aside, "old program"));
  ASSERT_TRUE(platform::write_file_atomic(companion, "new cli"));
  ASSERT_TRUE(platform::write_file_atomic(companion_aside, "old cli"));
  const InstallJournal journal{
      false, {{companion, companion_aside, "", P::in}, {program, program_aside, "", P::in}}, "r1"};
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(install_journal_path())));
  ASSERT_TRUE(platform::write_file_atomic(install_journal_path(), *install_journal_text(journal)));

  EXPECT_FALSE(finish_interrupted_set_change());
  EXPECT_FALSE(finish_interrupted_set_change());  // and again, at the next start

  EXPECT_EQ(contents(program_aside), "old program");
  EXPECT_EQ(contents(companion_aside), "old cli");
  EXPECT_EQ(contents(companion), "new cli");
  ASSERT_TRUE(platform::path_exists(install_journal_path()));

  ASSERT_TRUE(platform::remove_file(blocked));
  ASSERT_TRUE(platform::create_directories(blocked));
  EXPECT_TRUE(finish_interrupted_set_change());
  EXPECT_EQ(contents(program), "old program");
  EXPECT_EQ(contents(companion), "old cli");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"bin", "zelto-cli.exe"}));
  EXPECT_FALSE(platform::path_exists(install_journal_path()));
}

// A run over a change still to be undone installs nothing: the old files of
// the earlier run would be lost under it.
TEST_F(Installer, NoInstallationGoesOverAChangeThatCannotBeSettled) {
  const std::string dir = join_path(scratch_.path(), "app");
  // As above: a file where the earlier change's target folder should be.
  const std::string blocked = join_path(dir, "bin");
  const std::string aside = join_path(dir, ".zelto.exe.r1.zelto-aside");
  ASSERT_TRUE(platform::create_directories(dir));
  ASSERT_TRUE(platform::write_file_atomic(blocked, "not a folder"));
  ASSERT_TRUE(platform::write_file_atomic(aside, "old program"));
  const InstallJournal journal{
      false, {{join_path(blocked, "zelto.exe"), aside, "", InstallJournal::Progress::in}}, "r1"};
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(install_journal_path())));
  ASSERT_TRUE(platform::write_file_atomic(install_journal_path(), *install_journal_text(journal)));

  ASSERT_FALSE(install_files(new_program_, unpack_dir_, join_path(dir, "zelto.exe")));

  EXPECT_EQ(contents(aside), "old program");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".zelto.exe.r1.zelto-aside", "bin"}));
  EXPECT_TRUE(platform::path_exists(install_journal_path()));
}

// An old file that cannot be deleted after the commit (here a folder under
// its name) is recorded as a leftover: the journal stays, settled, each run
// carries it on, and a start deletes it once it can.
TEST_F(Installer, OldFilesThatCannotBeDeletedYetAreCarriedOnUntilTheyCan) {
  const std::string dir = join_path(scratch_.path(), "app");
  ASSERT_TRUE(platform::create_directories(dir));
  const std::string program = join_path(dir, "zelto.exe");
  const std::string stuck = join_path(dir, ".zelto.exe.r0.zelto-aside");
  ASSERT_TRUE(platform::create_directories(join_path(stuck, "in")));
  const InstallJournal journal{true, {}, "r0", {stuck}};
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(install_journal_path())));
  ASSERT_TRUE(platform::write_file_atomic(install_journal_path(), *install_journal_text(journal)));
  ASSERT_TRUE(platform::write_file_atomic(program, "old program"));

  EXPECT_TRUE(finish_interrupted_set_change());
  ASSERT_TRUE(install_files(new_program_, unpack_dir_, program));

  EXPECT_EQ(contents(program), "new program");
  const auto text = platform::read_file(install_journal_path());
  ASSERT_TRUE(text);
  const auto kept = parse_install_journal(text.value());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->committed);
  EXPECT_TRUE(kept->files.empty());
  EXPECT_EQ(kept->leftovers, std::vector<std::string>{stuck});
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{".zelto.exe.r0.zelto-aside", "zelto-cli.exe", "zelto.exe"}));

  ASSERT_TRUE(platform::remove_all(stuck));
  EXPECT_TRUE(finish_interrupted_set_change());
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"zelto-cli.exe", "zelto.exe"}));
  EXPECT_FALSE(platform::path_exists(install_journal_path()));
}

// A journal an earlier launcher left in the roaming folder is still finished.
TEST_F(Installer, AJournalInTheEarlierPlaceIsStillFinished) {
  const std::string dir = join_path(scratch_.path(), "earlier");
  ASSERT_TRUE(platform::create_directories(dir));
  const std::string program = join_path(dir, "zelto.exe");
  const std::string aside = join_path(dir, ".zelto.exe.old.zelto-tmp");
  ASSERT_TRUE(platform::write_file_atomic(aside, "old program"));
  const auto earlier = earlier_install_journal_path();
  ASSERT_TRUE(earlier);
  EXPECT_NE(*earlier, install_journal_path());
  ASSERT_TRUE(platform::create_directories(*platform::parent_folder(*earlier)));
  ASSERT_TRUE(platform::write_file_atomic(
      *earlier, *install_journal_text(InstallJournal{false, {{program, aside}}})));

  EXPECT_TRUE(finish_interrupted_set_change());

  EXPECT_EQ(contents(program), "old program");
  EXPECT_FALSE(platform::path_exists(*earlier));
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

TEST(InstallJournal, ARunsJournalKeepsEachFilesProgressAndTheLeftovers) {
  using P = InstallJournal::Progress;
  const InstallJournal journal{
      true,
      {{"C:\\Z\\zelto-cli.exe", "C:\\Z\\.zelto-cli.exe.r.zelto-aside",
        "C:\\Z\\.zelto-cli.exe.1.zelto-tmp", P::in},
       {"C:\\Z\\zelto.exe", "", "C:\\Z\\.zelto.exe.2.zelto-tmp", P::waiting},
       {"/z/zelto-launcher", "/z/.zelto-launcher.r.zelto-aside", "", P::aside}},
      "0123abcd",
      {"C:\\Z\\.zelto.exe.q.zelto-aside"}};
  const auto text = install_journal_text(journal);
  ASSERT_TRUE(text);
  const auto parsed = parse_install_journal(*text);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->committed);
  EXPECT_EQ(parsed->run, "0123abcd");
  ASSERT_EQ(parsed->files.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parsed->files[i].target, journal.files[i].target);
    EXPECT_EQ(parsed->files[i].aside, journal.files[i].aside);
    EXPECT_EQ(parsed->files[i].copy, journal.files[i].copy);
    EXPECT_EQ(parsed->files[i].progress, journal.files[i].progress);
  }
  EXPECT_EQ(parsed->leftovers, journal.leftovers);

  const std::string head = "zelto-install-journal 2\nmoving\nrun r\n";
  for (const std::string& bad : {head, head + "files 1\n", head + "files 1\n/a\n\n\ndone\n",
                                 head + "files 01\n", head + "files x\n", head + "files 0\n\n",
                                 std::string("zelto-install-journal 2\nmoving\nrun \nfiles 0\n"),
                                 head + "files 0\n/a\r\n", head + "files 18446744073709551617\n"}) {
    EXPECT_FALSE(parse_install_journal(bad)) << bad;
  }
  EXPECT_TRUE(parse_install_journal(head + "files 0\n"));
}

}  // namespace
}  // namespace zelto
