#pragma once

#include <string>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// Replaces the installed files with those of the unpacked package: stops the
// running program, backs up the installed program file, replaces the
// command-line companion and the running launcher when the package has them,
// and finally the program file at `program_path`. Each file is replaced
// through a temporary file beside it, so it is always either the old or the
// new file whole. Only the last step can fail the installation.
Status<platform::OsError> install_files(const std::string& new_program,
                                        const std::string& unpack_dir,
                                        const std::string& program_path);

}  // namespace zelto
