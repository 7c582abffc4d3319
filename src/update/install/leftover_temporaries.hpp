#pragma once

#include <string>

namespace zelto {

// Deletes the temporary files that copies of earlier runs, killed half-way,
// left in `folder`; only names of the launcher's own temporary pattern are
// touched. Best effort: every error is ignored.
void remove_leftover_temporaries(const std::string& folder);

// The same for the install folder of `program_path` and the launcher's own
// folder, the two places where installed files are replaced.
void remove_leftover_temporaries_of_install(const std::string& program_path);

// The same for every folder where the launcher writes through temporary
// files: its data folders (configuration; the journal), the backup folder, its own folder
// and the install folders it looks in. Run at every start, so what a kill
// left never piles up. While another process runs an update these are its
// copies in flight: call it only holding the update lock.
void remove_leftover_temporaries_of_launcher();

}  // namespace zelto
