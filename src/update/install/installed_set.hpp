#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// One file of the installed set: a flushed copy of the new file made beside
// its target (platform::copy_beside), the installed path, and the name the
// old file takes meanwhile, beside it.
struct SetFile {
  std::string copy;
  std::string target;
  std::string aside;
};

// Moves the copies into place as one change: each old file aside, then its
// copy in, in the given order; then the old files are deleted. A journal in
// the launcher data folder records the change while it is under way. When a
// move fails (a file held by another process longer than the moves wait, for
// one), what was moved is moved back in reverse and the error is returned:
// the set is all old or, after success, all new. The copies are gone either
// way. An old file that cannot be deleted (Windows: the running launcher)
// stays aside for a later start.
Status<platform::OsError> replace_installed_set(const std::vector<SetFile>& files);

// Removes the copies, for a run that fails before replace_installed_set.
void remove_copies(const std::vector<SetFile>& files);

// Finishes a change that a kill left half done, from its journal: an
// uncommitted one is undone, old files put back, a committed one's old files
// deleted. Nothing when there is no journal. Run at start, before the
// leftover clean-up, which would take the old files for leftovers.
void finish_interrupted_set_change();

}  // namespace zelto
