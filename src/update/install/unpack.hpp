#pragma once

#include <string>

#include "common/result.hpp"

namespace zelto {

// Unpacks the package into `unpack_dir`: a ".zip" through PowerShell's
// Expand-Archive, anything else is the program itself and is copied there as
// "zelto.exe". Fails with the text to show when PowerShell cannot be started
// (the system's error) or ends with a non-zero exit code (its error output),
// and with the system's error when the program cannot be copied whole.
Status<> unpack_package(const std::string& package_path, const std::string& unpack_dir);

}  // namespace zelto
