#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace zelto {

// The launcher's only stored state: the version it believes is installed.
struct LauncherConfig {
  std::string installed_version;  // empty when none is recorded
  friend bool operator==(const LauncherConfig&, const LauncherConfig&) = default;
};

// The file's JSON text: an object with "installed_version" holding a string,
// or an array whose only element is that string. Other keys are skipped.
Result<LauncherConfig> decode_config(std::string_view text);

// The file's exact bytes: three lines, the last one without a line feed.
std::string config_text(std::string_view installed_version);

// Reads launcher_config.json; anything missing or unusable gives the default.
LauncherConfig load_config();

// Replaces launcher_config.json; a failed write is lost without a message.
void save_config(std::string_view installed_version);

}  // namespace zelto
