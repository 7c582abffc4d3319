#include "update/install/install_transaction.hpp"

#include <chrono>
#include <optional>
#include <random>
#include <utility>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "update/install/held_files.hpp"

namespace zelto {
namespace {

using platform::OsError;
using Progress = InstallJournal::Progress;

constexpr std::string_view aside_suffix = ".zelto-aside";

// Unique enough that no two runs, of this machine or any other sharing the
// folder, ever give one old file the same aside name.
std::string new_run_name() {
  std::random_device device;
  const auto now =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const std::uint64_t bits =
      ((static_cast<std::uint64_t>(device()) << 32) | device()) ^ (now * 0x9E3779B97F4A7C15ull);
  static constexpr char digits[] = "0123456789abcdef";
  std::string name;
  for (int shift = 60; shift >= 0; shift -= 4) name += digits[(bits >> shift) & 0xF];
  return name;
}

std::string aside_name(const std::string& target, const std::string& run) {
  std::string name = ".";
  name.append(platform::file_name(target)).append(".").append(run).append(aside_suffix);
  return platform::join_path(platform::parent_folder(target).value_or(""), name);
}

Status<OsError> write_journal(const std::string& path, const InstallJournal& journal) {
  const auto text = install_journal_text(journal);
  if (!text) {
    return Status<OsError>::fail(platform::invalid_argument_error("a line break in a path"));
  }
  if (const auto folder = platform::parent_folder(path)) {
    if (auto made = platform::create_directories(*folder); !made) return made;
  }
  return retry_while_held([&] { return platform::write_file_atomic(path, *text); });
}

Status<OsError> remove_if_there(const std::string& path) {
  if (path.empty() || !platform::path_exists(path)) return Status<OsError>::ok({});
  return retry_while_held([&] { return platform::remove_file(path); });
}

// Puts one file back as it was before the run. The journal may lag one step
// behind the disk (a kill between a move and its record), so a "waiting"
// file is taken as moved when its aside, a name of this run alone, exists,
// and a file new to the set as moved in when its copy is gone. On POSIX the
// aside may be a second link to the target itself, which the rename leaves,
// so it is deleted after.
Status<OsError> put_back(const InstallJournal::File& file) {
  if (file.aside.empty()) {
    const bool moved_in =
        file.progress == Progress::in || (file.copy.empty() || !platform::path_exists(file.copy));
    if (moved_in) {
      if (auto removed = remove_if_there(file.target); !removed) return removed;
    }
  } else if (file.progress != Progress::waiting || platform::path_exists(file.aside)) {
    if (platform::path_exists(file.aside)) {
      if (auto back =
              retry_while_held([&] { return platform::rename_over(file.aside, file.target); });
          !back) {
        return back;
      }
      (void)remove_if_there(file.aside);
    }
  }
  (void)remove_if_there(file.copy);
  return Status<OsError>::ok({});
}

// The leftovers that still cannot be deleted.
std::vector<std::string> delete_what_can_go(std::vector<std::string> paths) {
  std::vector<std::string> kept;
  for (std::string& path : paths) {
    // No waiting: an old file still held goes at a later start.
    if (platform::path_exists(path) && !platform::remove_file(path))
      kept.push_back(std::move(path));
  }
  return kept;
}

// After the set is settled: what is left of the journal is its leftovers.
void keep_only_leftovers(const std::string& path, InstallJournal journal) {
  journal.files.clear();
  journal.leftovers = delete_what_can_go(std::move(journal.leftovers));
  if (journal.leftovers.empty()) {
    (void)retry_while_held([&] { return platform::remove_file(path); });
    return;
  }
  journal.committed = true;
  if (journal.run.empty()) journal.run = new_run_name();
  (void)write_journal(path, journal);
}

// Undoes the files in reverse, recording each one back; the journal goes once
// all are back, else it stays, with what is still to be put back, for the
// next start to try again.
Status<OsError> undo(const std::string& path, InstallJournal& journal) {
  while (!journal.files.empty()) {
    if (auto back = put_back(journal.files.back()); !back) {
      (void)write_journal(path, journal);
      return back;
    }
    journal.files.pop_back();
    if (!journal.files.empty()) (void)write_journal(path, journal);
  }
  keep_only_leftovers(path, std::move(journal));
  return Status<OsError>::ok({});
}

// Completes a committed change: the old files and any copies go.
void complete(const std::string& path, InstallJournal journal) {
  for (const InstallJournal::File& file : journal.files) {
    if (!file.aside.empty()) journal.leftovers.push_back(file.aside);
    if (!file.copy.empty()) journal.leftovers.push_back(file.copy);
  }
  keep_only_leftovers(path, std::move(journal));
}

// Finishes the journal at `path`; the error of what could not be put back.
Status<OsError> finish_journal_at(const std::string& path) {
  if (!platform::path_exists(path)) return Status<OsError>::ok({});
  const auto text = platform::read_file(path);
  if (!text) return Status<OsError>::fail(text.error());
  auto journal = parse_install_journal(text.value());
  if (!journal) {
    // Not ours to act on; only the journal itself goes.
    (void)platform::remove_file(path);
    return Status<OsError>::ok({});
  }
  if (journal->committed) {
    complete(path, std::move(*journal));
    return Status<OsError>::ok({});
  }
  return undo(path, *journal);
}

}  // namespace

InstallTransaction::InstallTransaction(std::vector<SetFile> files) : files_(std::move(files)) {}

void remove_copies(const std::vector<SetFile>& files) {
  for (const SetFile& file : files) {
    if (platform::path_exists(file.copy)) (void)platform::remove_file(file.copy);
  }
}

Status<OsError> InstallTransaction::record() {
  return write_journal(install_journal_path(), journal_);
}

Status<OsError> InstallTransaction::fail(OsError error) {
  (void)undo(install_journal_path(), journal_);
  remove_copies(files_);
  phase_ = Phase::undone;
  return Status<OsError>::fail(std::move(error));
}

Status<OsError> InstallTransaction::check_whole() const {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const auto size = platform::file_size(files_[i].target);
    if (!size || *size != sizes_[i]) {
      return Status<OsError>::fail(platform::invalid_argument_error(
          "the new file at " + files_[i].target + " is not whole"));
    }
  }
  return Status<OsError>::ok({});
}

Status<OsError> InstallTransaction::run() {
  // A change still to be undone must be, before another starts over it.
  if (auto settled = finish_interrupted_set_change(); !settled) {
    remove_copies(files_);
    return settled;
  }
  // What an earlier run could not delete yet is carried on, so no old file
  // is ever forgotten.
  if (const auto text = platform::read_file(install_journal_path())) {
    if (const auto earlier = parse_install_journal(text.value())) {
      journal_.leftovers = earlier->leftovers;
    }
  }
  journal_.run = new_run_name();
  for (const SetFile& file : files_) {
    const std::string aside =
        platform::path_exists(file.target) ? aside_name(file.target, journal_.run) : "";
    journal_.files.push_back({file.target, aside, file.copy, Progress::waiting});
    const auto size = platform::file_size(file.copy);
    if (!size) {
      remove_copies(files_);
      return Status<OsError>::fail(platform::invalid_argument_error("no copy at " + file.copy));
    }
    sizes_.push_back(*size);
  }
  if (auto written = record(); !written) {
    remove_copies(files_);
    return written;
  }
  phase_ = Phase::journaled;

  phase_ = Phase::swapping;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const SetFile& file = files_[i];
    InstallJournal::File& entry = journal_.files[i];
    if (!entry.aside.empty()) {
      if (auto aside =
              retry_while_held([&] { return platform::move_aside(file.target, entry.aside); });
          !aside) {
        return fail(aside.error());
      }
      entry.progress = Progress::aside;
      if (auto written = record(); !written) return fail(written.error());
    }
    if (auto in = retry_while_held([&] { return platform::rename_over(file.copy, file.target); });
        !in) {
      return fail(in.error());
    }
    entry.progress = Progress::in;
    if (auto written = record(); !written) return fail(written.error());
  }
  if (auto whole = check_whole(); !whole) return fail(whole.error());

  // The commit: from here on a start after a kill completes the change.
  journal_.committed = true;
  if (auto written = record(); !written) {
    journal_.committed = false;
    return fail(written.error());
  }
  phase_ = Phase::committed;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string& aside = journal_.files[i].aside;
    if (files_[i].leftover.empty() || aside.empty() || !platform::path_exists(aside)) continue;
    if (!platform::remove_file(aside)) (void)platform::rename_file(aside, files_[i].leftover);
  }
  complete(install_journal_path(), journal_);
  phase_ = Phase::cleaned;
  return Status<OsError>::ok({});
}

Status<OsError> finish_interrupted_set_change() {
  Status<OsError> settled = Status<OsError>::ok({});
  // An earlier launcher's journal first: it is the older change.
  if (const auto earlier = earlier_install_journal_path()) settled = finish_journal_at(*earlier);
  if (!settled) return settled;
  return finish_journal_at(install_journal_path());
}

}  // namespace zelto
