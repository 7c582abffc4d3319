#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/installed_set_fixture.hpp"
#include "update/install/copy_and_swap.hpp"
#include "update/install/install_journal.hpp"
#include "update/install/install_transaction.hpp"

namespace zelto {
namespace {

using platform::join_path;
using testing::contents;
using testing::names_in;
using InstalledSetChange = testing::InstalledSetTest;

// A kill between the moves leaves the journal; the next start finishes the
// change from it. Uncommitted: every old file that was moved aside goes back,
// a file new to the set goes. Committed: the old files are deleted.
TEST_F(InstalledSetChange, AnInterruptedChangeIsUndoneOrCompletedFromItsJournal) {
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
TEST_F(InstalledSetChange, AReplayPutsTheOldFileBackAtEveryStepOfAMove) {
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
TEST_F(InstalledSetChange, AnUndoThatCannotFinishKeepsTheJournalAndTheAsideUntilItCan) {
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
TEST_F(InstalledSetChange, NoInstallationGoesOverAChangeThatCannotBeSettled) {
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

  ASSERT_FALSE(copy_and_swap_set(new_program_, unpack_dir_, join_path(dir, "zelto.exe")));

  EXPECT_EQ(contents(aside), "old program");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".zelto.exe.r1.zelto-aside", "bin"}));
  EXPECT_TRUE(platform::path_exists(install_journal_path()));
}

// An old file that cannot be deleted after the commit (here a folder under
// its name) is recorded as a leftover: the journal stays, settled, each run
// carries it on, and a start deletes it once it can.
TEST_F(InstalledSetChange, OldFilesThatCannotBeDeletedYetAreCarriedOnUntilTheyCan) {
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
  ASSERT_TRUE(copy_and_swap_set(new_program_, unpack_dir_, program));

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
TEST_F(InstalledSetChange, AJournalInTheEarlierPlaceIsStillFinished) {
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

}  // namespace
}  // namespace zelto
