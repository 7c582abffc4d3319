#include "release/release_query.hpp"

#include "common/text.hpp"
#include "installation/version.hpp"
#include "platform/process.hpp"
#include "release/curl_proxy.hpp"
#include "release/record_fallback.hpp"
#include "release/release_service.hpp"

namespace zelto {

namespace {

// Both requests go out alike: quiet but for errors, redirects followed but
// only to https, the same time limits, and the status behind the body.
std::vector<std::string> client_arguments(const std::vector<std::string_view>& headers,
                                          std::string url) {
  namespace service = release_service;
  std::vector<std::string> args = {
      "-sS",
      "-L",
      // A redirect to plain HTTP would let anyone on the way choose the release.
      "--proto-redir",
      "=https",
      "--connect-timeout",
      std::string(service::connect_timeout_seconds),
      "--max-time",
      std::string(service::max_time_seconds),
  };
  for (const std::string_view header : headers) {
    args.emplace_back("-H");
    args.emplace_back(header);
  }
  // No option fails on an error status, so the status is read from here.
  args.emplace_back("-w");
  args.emplace_back("\n%{http_code}");
  args.push_back(std::move(url));
  return args;
}

std::optional<std::string> run_curl(std::vector<std::string> args) {
  // The address is the last argument; the user's proxy may bypass its host.
  for (std::string& arg : curl_proxy_arguments(args.back())) args.push_back(std::move(arg));
  const auto run = platform::run_tool(std::string(release_service::http_client), args);
  if (!run || run->exit_code != 0) return std::nullopt;
  return text::from_utf8_lossy(run->std_out);
}

}  // namespace

std::vector<std::string> release_query_arguments() {
  return client_arguments({release_service::accept_header, release_service::user_agent_header},
                          release_service::latest_release_url());
}

std::vector<std::string> release_record_arguments() {
  return client_arguments({release_service::user_agent_header},
                          release_service::release_record_url());
}

std::optional<StatusAndBody> split_status_and_body(std::string_view output) {
  const std::size_t last_line_feed = output.rfind('\n');
  if (last_line_feed == std::string_view::npos) return std::nullopt;
  return StatusAndBody{std::string(text::trim(output.substr(last_line_feed + 1))),
                       std::string(output.substr(0, last_line_feed))};
}

std::optional<GitHubRelease> parse_release_answer(std::string_view output) {
  const auto answer = split_status_and_body(output);
  if (!answer || answer->status != release_service::accepted_status) return std::nullopt;
  auto release = decode_release(answer->body);
  if (!release) return std::nullopt;
  return std::move(release).value();
}

std::optional<GitHubRelease> fetch_latest_release(const HttpClient& client) {
  const auto output = client(release_query_arguments());
  if (!output) return std::nullopt;
  if (const auto answer = split_status_and_body(*output);
      answer && falls_back_to_record(answer->status)) {
    // Users behind an address that has spent the API's limit (a carrier's
    // NAT, an office, a café) still hear of the release, from the web host.
    const auto record = client(release_record_arguments());
    if (!record) return std::nullopt;
    return parse_release_answer(*record);
  }
  return parse_release_answer(*output);
}

std::optional<GitHubRelease> fetch_latest_release() {
  return fetch_latest_release(run_curl);
}

std::optional<GitHubRelease> check_update(std::optional<GitHubRelease> latest,
                                          std::string_view installed_version) {
  if (!latest) return std::nullopt;
  if (!is_newer(parse_version(latest->tag_name), parse_version(installed_version))) {
    return std::nullopt;
  }
  return latest;
}

}  // namespace zelto
