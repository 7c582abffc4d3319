#pragma once

#include <string>
#include <string_view>

// What the launcher sends to the release service, in one place. Built in;
// nothing configures it.
namespace zelto::release_service {

inline constexpr std::string_view repository = "pellam27/Zelto-Releases";
inline constexpr std::string_view api_host = "api.github.com";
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

}  // namespace zelto::release_service
