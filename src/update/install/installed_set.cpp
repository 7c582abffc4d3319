#include "update/install/installed_set.hpp"

#include <optional>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "update/install/held_files.hpp"
#include "update/install/install_journal.hpp"

namespace zelto {
namespace {

using platform::OsError;

Status<OsError> write_journal(const InstallJournal& journal) {
  const auto text = install_journal_text(journal);
  if (!text) {
    return Status<OsError>::fail(platform::invalid_argument_error("a line break in a path"));
  }
  const std::string path = install_journal_path();
  if (const auto folder = platform::parent_folder(path)) {
    if (auto made = platform::create_directories(*folder); !made) return made;
  }
  return retry_while_held([&] { return platform::write_file_atomic(path, *text); });
}

// Puts the old file back over whatever is at the target now. On POSIX the
// aside may be a second link to the target itself, which the rename leaves,
// so it is deleted after.
bool put_back(const InstallJournal::File& file) {
  if (file.aside.empty()) {
    // There was no old file: the target is the new file, or nothing.
    if (!platform::path_exists(file.target)) return true;
    return static_cast<bool>(retry_while_held([&] { return platform::remove_file(file.target); }));
  }
  if (!platform::path_exists(file.aside)) return true;  // never moved, or already back
  if (!retry_while_held([&] { return platform::rename_over(file.aside, file.target); })) {
    return false;
  }
  if (platform::path_exists(file.aside)) (void)platform::remove_file(file.aside);
  return true;
}

// Undoes the files in reverse; the journal goes once every old file is
// back, else it stays for the next start to try again.
void undo(const std::vector<InstallJournal::File>& moved) {
  bool whole = true;
  for (auto file = moved.rbegin(); file != moved.rend(); ++file) whole = put_back(*file) && whole;
  if (whole) (void)platform::remove_file(install_journal_path());
}

void delete_asides(const InstallJournal& journal) {
  // No waiting: an old file still held is deleted by a later start.
  for (const InstallJournal::File& file : journal.files) {
    if (!file.aside.empty() && platform::path_exists(file.aside)) {
      (void)platform::remove_file(file.aside);
    }
  }
  (void)platform::remove_file(install_journal_path());
}

}  // namespace

void remove_copies(const std::vector<SetFile>& files) {
  for (const SetFile& file : files) {
    if (platform::path_exists(file.copy)) (void)platform::remove_file(file.copy);
  }
}

Status<OsError> replace_installed_set(const std::vector<SetFile>& files) {
  InstallJournal journal;
  for (const SetFile& file : files) {
    // A stale file under the aside name would block the move aside, and on
    // an undo would be taken for the old file.
    if (platform::path_exists(file.aside)) (void)platform::remove_file(file.aside);
    journal.files.push_back({file.target, platform::path_exists(file.target) ? file.aside : ""});
  }
  if (const auto written = write_journal(journal); !written) {
    remove_copies(files);
    return written;
  }
  std::vector<InstallJournal::File> moved;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SetFile& file = files[i];
    const InstallJournal::File& entry = journal.files[i];
    moved.push_back(entry);
    if (!entry.aside.empty()) {
      if (auto aside =
              retry_while_held([&] { return platform::move_aside(file.target, file.aside); });
          !aside) {
        undo(moved);
        remove_copies(files);
        return aside;
      }
    }
    if (auto in = retry_while_held([&] { return platform::rename_over(file.copy, file.target); });
        !in) {
      undo(moved);
      remove_copies(files);
      return in;
    }
  }
  // The commit: from here on a start after a kill completes the change.
  journal.committed = true;
  if (const auto written = write_journal(journal); !written) {
    undo(moved);
    return written;
  }
  delete_asides(journal);
  return Status<OsError>::ok({});
}

void finish_interrupted_set_change() {
  const std::string path = install_journal_path();
  if (!platform::path_exists(path)) return;
  const auto text = platform::read_file(path);
  if (!text) return;
  const auto journal = parse_install_journal(text.value());
  if (!journal) {
    // Not ours to act on; only the journal itself goes.
    (void)platform::remove_file(path);
    return;
  }
  if (journal->committed) {
    delete_asides(*journal);
  } else {
    undo(journal->files);
  }
}

}  // namespace zelto
