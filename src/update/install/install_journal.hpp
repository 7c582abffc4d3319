#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// The record of an installed set being changed, kept on disk while its files
// move, so that a start after a kill can finish what the run began: put every
// old file back while the change is not committed, or delete the old files
// once it is. install_transaction.hpp tells what each state means on disk.
struct InstallJournal {
  // How far one file got. Each step is recorded only once it succeeded, so a
  // kill between a move and its record leaves the move unrecorded; the
  // aside's name, which belongs to one run alone, then tells.
  enum class Progress { waiting, aside, in };
  struct File {
    std::string target;     // the installed path
    std::string aside;      // where the old file goes; empty when there was none
    std::string copy = {};  // the new file's copy beside the target
    Progress progress = Progress::waiting;
  };
  bool committed = false;
  std::vector<File> files;
  // Empty in a journal an earlier launcher wrote, which records neither the
  // copies nor any progress: its undo goes by which names exist.
  std::string run = {};
  // Old files of committed changes that could not be deleted yet (Windows:
  // the image of a launcher still running), deleted by a later start.
  std::vector<std::string> leftovers = {};
};

// The journal's text. With a run: a first line naming the format, "moving"
// or "committed", "run " and the run's name, "files " and their count, four
// lines per file (target, aside, copy, progress), then one leftover per line.
// Without a run, the earlier launchers' format: the first line, the state,
// then two lines per file, its target and its aside. Absent when a path
// holds a line break or a NUL, which the text cannot carry.
std::optional<std::string> install_journal_text(const InstallJournal& journal);
// Absent for any text that install_journal_text does not write.
std::optional<InstallJournal> parse_install_journal(std::string_view text);

// Where the journal lives: "install_journal.txt" in the launcher's folder of
// this machine (LOCALAPPDATA\Zelto), never in a roaming profile, which
// another machine would replay.
std::string install_journal_path();
// Where earlier launchers kept it (APPDATA\Zelto); absent when that is the
// same place.
std::optional<std::string> earlier_install_journal_path();

}  // namespace zelto
