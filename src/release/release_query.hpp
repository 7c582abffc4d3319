#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

// The HTTP client's arguments for the latest-release query, in order. The
// client writes a line feed and the final HTTP status behind the body.
std::vector<std::string> curl_arguments();

struct StatusAndBody {
  std::string status;  // trimmed
  std::string body;
};

// Splits the client's output at its last line feed; absent without one.
std::optional<StatusAndBody> split_status_and_body(std::string_view output);

// The release in the client's output: status exactly "200" and a body that
// decodes. Absent otherwise.
std::optional<GitHubRelease> parse_release_answer(std::string_view output);

// One query for the latest release; absent on any failure.
std::optional<GitHubRelease> fetch_latest_release();

// `latest`, only when it is newer than `installed_version`.
std::optional<GitHubRelease> newer_release(std::optional<GitHubRelease> latest,
                                           std::string_view installed_version);

// The latest release, only when it is newer than `installed_version`.
std::optional<GitHubRelease> check_update(std::string_view installed_version);

}  // namespace zelto
