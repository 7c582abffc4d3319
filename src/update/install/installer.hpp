#pragma once

#include <string>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// Replaces the installed set (the program at `program_path`, and the
// command-line companion and the launcher when the package has them) with
// the files of the unpacked package, as one change. Every new file is first
// copied beside the file it replaces and flushed; a copy that cannot be made
// fails the installation before anything installed changes. Then the running
// program is stopped, the installed program backed up, and the set replaced:
// all new on success, all old after a failure (install_transaction.hpp).
Status<platform::OsError> install_files(const std::string& new_program,
                                        const std::string& unpack_dir,
                                        const std::string& program_path);

}  // namespace zelto
