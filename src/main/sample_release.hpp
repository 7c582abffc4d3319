#pragma once

#include <string_view>

#include "release/github_release.hpp"

namespace zelto {

// The release the preview mode shows when the service names nothing newer;
// its last note names the installed version.
GitHubRelease sample_release(std::string_view installed_version);

}  // namespace zelto
