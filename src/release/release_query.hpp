#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

// The HTTP client's arguments for the latest-release query, in order. The
// client writes a line feed and the final HTTP status behind the body.
std::vector<std::string> curl_arguments();

// The HTTP client's arguments for the release record on the web host: the
// query's own, but for the API's media type, which the web host ignores.
std::vector<std::string> record_curl_arguments();

struct StatusAndBody {
  std::string status;  // trimmed
  std::string body;
};

// Splits the client's output at its last line feed; absent without one.
std::optional<StatusAndBody> split_status_and_body(std::string_view output);

// The release in the client's output: status exactly "200" and a body that
// decodes. Absent otherwise.
std::optional<GitHubRelease> parse_release_answer(std::string_view output);

// Runs the HTTP client once with these arguments: its standard output as
// UTF-8 text, or absent when it could not be started or ended with a code
// other than 0 (no network, name lookup, connection, TLS, time limit).
using HttpClient = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

// One query for the latest release; absent on any failure. A refusal or a
// server error from the API (`falls_back_to_record`) is followed by one
// request for the release record, whose answer is taken as the API's would
// be.
std::optional<GitHubRelease> fetch_latest_release(const HttpClient& client);

// The same through `curl.exe`.
std::optional<GitHubRelease> fetch_latest_release();

// `latest`, only when it is newer than `installed_version`.
std::optional<GitHubRelease> newer_release(std::optional<GitHubRelease> latest,
                                           std::string_view installed_version);

// The latest release, only when it is newer than `installed_version`.
std::optional<GitHubRelease> check_update(std::string_view installed_version);

}  // namespace zelto
