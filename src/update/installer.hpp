#pragma once

#include <string>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// Replaces the installed files with those of the unpacked package. Every new
// file (the program, and the command-line companion and the launcher when the
// package has them) is first copied beside the file it replaces and flushed;
// then the running program is stopped, the installed program backed up, and
// the copies renamed into place: the companion, the running launcher, the
// program file at `program_path` last. Each installed file is always the old
// or the new one whole, and the launcher's path is never empty for longer
// than two renames (never on POSIX). Only the program can fail the
// installation; when its copy cannot be made, nothing installed has changed
// and the program keeps running.
Status<platform::OsError> install_files(const std::string& new_program,
                                        const std::string& unpack_dir,
                                        const std::string& program_path);

}  // namespace zelto
