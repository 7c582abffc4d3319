#include "release/release_query.hpp"

#include "common/text.hpp"
#include "platform/process.hpp"
#include "release/curl_proxy.hpp"
#include "release/release_service.hpp"
#include "startup/version.hpp"

namespace zelto {

std::vector<std::string> curl_arguments() {
  namespace service = release_service;
  return {
      "-sS",
      "-L",
      // A redirect to plain HTTP would let anyone on the way choose the release.
      "--proto-redir",
      "=https",
      "--connect-timeout",
      std::string(service::connect_timeout_seconds),
      "--max-time",
      std::string(service::max_time_seconds),
      "-H",
      std::string(service::accept_header),
      "-H",
      std::string(service::user_agent_header),
      "-w",
      // No option fails on an error status, so the status is read from here.
      "\n%{http_code}",
      service::latest_release_url(),
  };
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

std::optional<GitHubRelease> fetch_latest_release() {
  std::vector<std::string> args = curl_arguments();
  for (std::string& arg : curl_proxy_arguments(release_service::latest_release_url())) {
    args.push_back(std::move(arg));
  }
  const auto run = platform::run_tool(std::string(release_service::http_client), args);
  if (!run || run->exit_code != 0) return std::nullopt;
  return parse_release_answer(text::from_utf8_lossy(run->std_out));
}

std::optional<GitHubRelease> newer_release(std::optional<GitHubRelease> latest,
                                           std::string_view installed_version) {
  if (!latest) return std::nullopt;
  if (!is_newer(parse_version(latest->tag_name), parse_version(installed_version))) {
    return std::nullopt;
  }
  return latest;
}

std::optional<GitHubRelease> check_update(std::string_view installed_version) {
  return newer_release(fetch_latest_release(), installed_version);
}

}  // namespace zelto
