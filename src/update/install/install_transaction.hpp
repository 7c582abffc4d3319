#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/os_error.hpp"
#include "update/install/install_journal.hpp"

namespace zelto {

// One file of the installed set: a flushed copy of the new file made beside
// its target (platform::copy_beside), and the installed path it replaces.
// `leftover`, when given, is where the old file goes once the change is
// committed should it not be deleted then (Windows: the running launcher's
// image), for a later start to delete.
struct SetFile {
  std::string copy;
  std::string target;
  std::string leftover = {};
};

// The change of the installed set, whole or not at all, through a journal
// (install_journal.hpp) that records each step once it is done. Every old
// file goes aside under a name that belongs to this run alone (".NAME.RUN
// .zelto-aside", matched by no clean-up), so an aside is never mistaken for
// another run's, nor deleted while the change may still be undone.
//
//   phase            on disk                                what a start's replay does
//   ---------------  -------------------------------------  ---------------------------------
//   prepared         old set; the copies beside it          nothing (no journal); the copies
//                    (temporary names)                      go with the start's clean-up
//   journaled        old set, copies; journal "moving",     deletes the copies and the
//                    every file "waiting"                   journal
//   swapping file i  files before i "in" (new in place,     undoes in reverse: each old file
//                    old aside); file i "waiting" (maybe    back from its aside (a file with
//                    aside, unrecorded), "aside" (old       none: the new one deleted), the
//                    aside; POSIX: also still at the        copies deleted; each file back
//                    target), or "in" unrecorded           is recorded; the journal goes
//                                                           when all are back, else it stays
//                                                           and nothing else is cleaned up
//   committed        new set whole (checked before the      deletes the asides and copies;
//                    commit); journal "committed"; the      those that cannot go (a running
//                    asides                                 launcher's image) stay recorded
//                                                           as leftovers
//   cleaned          new set; no journal, or a committed    deletes the leftovers it can
//                    one holding only leftovers
//   undone           old set; no journal (or "moving" with  as for swapping
//                    what could not be put back yet)
//
// A start's clean-ups of temporary files and old launchers run only once the
// journal is settled: absent or committed.
class InstallTransaction {
 public:
  enum class Phase { prepared, journaled, swapping, committed, cleaned, undone };

  // The files in the order they move; the one whose move in completes the
  // set (the program) last.
  explicit InstallTransaction(std::vector<SetFile> files);

  // Settles any journal an interrupted run left, then moves the set: each
  // old file aside, then its copy in. When a step fails (a file held longer
  // than the moves wait, for one), what was moved goes back in reverse and
  // the error is returned: the set is all old or, after success, all new and
  // whole. The copies are gone either way.
  Status<platform::OsError> run();

  Phase phase() const { return phase_; }
  // The aside name of the file at `index`, for tests.
  const std::string& aside_of(std::size_t index) const { return journal_.files[index].aside; }

 private:
  Status<platform::OsError> record();
  Status<platform::OsError> fail(platform::OsError error);
  Status<platform::OsError> check_whole() const;

  std::vector<SetFile> files_;
  std::vector<std::uint64_t> sizes_;
  InstallJournal journal_;
  Phase phase_ = Phase::prepared;
};

// Removes the copies, for a run that fails before its transaction.
void remove_copies(const std::vector<SetFile>& files);

// Finishes a change that a kill left half done, from its journal (here, and
// where earlier launchers kept it): an uncommitted one is undone, old files
// put back, a committed one's old files deleted. Succeeds when the journal is
// settled (absent, or committed): only then may a start's clean-ups run.
// Fails with the error of the file that could not be put back; the journal
// then stays for the next start.
Status<platform::OsError> finish_interrupted_set_change();

}  // namespace zelto
