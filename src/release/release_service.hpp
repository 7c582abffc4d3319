#pragma once

#include <string>
#include <string_view>

// What the launcher sends to the release service, in one place. Built in;
// nothing configures it.
namespace zelto::release_service {

inline constexpr std::string_view repository = "pellam27/Zelto-Releases";
inline constexpr std::string_view api_host = "api.github.com";
// Serves the release's files; its addresses are not counted against the
// API's request limit for an address.
inline constexpr std::string_view web_host = "github.com";
// The release record: a small asset of every release that holds what the
// API's latest-release answer holds, as far as the launcher reads it.
inline constexpr std::string_view record_name = "zelto-release.json";
inline constexpr std::string_view http_client = "curl.exe";
inline constexpr std::string_view accept_header = "Accept: application/vnd.github+json";
// Sent with every request, downloads included.
inline constexpr std::string_view user_agent_header = "User-Agent: Zelto-Launcher";
// Seconds, handed to the HTTP client as arguments.
inline constexpr std::string_view connect_timeout_seconds = "2";
inline constexpr std::string_view max_time_seconds = "4";
inline constexpr std::string_view accepted_status = "200";

// https://<api host>/repos/<repository>/releases/latest; the repository goes
// in unescaped, slash included.
inline std::string latest_release_url() {
  return "https://" + std::string(api_host) + "/repos/" + std::string(repository) +
         "/releases/latest";
}

// https://<web host>/<repository>/releases/latest/download/<record name>:
// the web host redirects it to the latest release's asset of that name.
inline std::string release_record_url() {
  return "https://" + std::string(web_host) + "/" + std::string(repository) +
         "/releases/latest/download/" + std::string(record_name);
}

}  // namespace zelto::release_service
