#pragma once

#include <string>

#include "release/github_release.hpp"

// The release record: uploaded with each release as "zelto-release.json" and
// fetched by launchers from the web host when the API refuses them. It holds
// what the launcher reads of the API's answer and nothing else.
namespace zelto::release_tool {

// The record of a release as the service describes it: tag, notes, date and
// every asset but the record itself (its name, letter case aside).
GitHubRelease release_record(const GitHubRelease& answer);

// The record as a JSON object in the answer's own form and key order,
// indented, UTF-8, ending with a line feed. Decoding it gives the record back.
std::string release_record_json(const GitHubRelease& record);

}  // namespace zelto::release_tool
