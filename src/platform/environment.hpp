#pragma once

#include <optional>
#include <string>

namespace zelto::platform {

// A variable that is set but empty is returned as an empty text.
std::optional<std::string> get_env(const std::string& name);

// Full path of the running executable, as it was at the first call (made at
// start): a launcher whose file an update renamed over still names its
// installed place. Absent when the system cannot tell.
std::optional<std::string> own_executable_path();

// The current user's temporary folder (Windows: GetTempPathW; POSIX: TMPDIR,
// else /tmp), without a trailing separator.
std::string temp_dir();

}  // namespace zelto::platform
