#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// The record of an installed set being changed, kept on disk while its files
// move, so that a start after a kill can finish what the run began: put every
// old file back while the change is not committed, or delete the old files
// once it is.
struct InstallJournal {
  struct File {
    std::string target;  // the installed path
    std::string aside;   // where the old file goes; empty when there was none
  };
  bool committed = false;
  std::vector<File> files;
};

// The journal's text: a first line naming the format, "moving" or
// "committed", then two lines per file, its target and its aside. Absent when
// a path holds a line break or a NUL, which the text cannot carry.
std::optional<std::string> install_journal_text(const InstallJournal& journal);
// Absent for any text that install_journal_text does not write.
std::optional<InstallJournal> parse_install_journal(std::string_view text);

// Where the journal lives: "install_journal.txt" in the launcher data folder.
std::string install_journal_path();

}  // namespace zelto
