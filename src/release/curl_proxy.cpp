/*
 * Finds the proxy curl should use from the user's Windows settings, unless an https proxy variable
 * is already set. curl_proxy_arguments checks the environment and reads the settings only when no
 * variable is set. proxy_arguments then takes the https entry from the proxy list, drops it when
 * the bypass list matches the host of the URL, and otherwise returns a --proxy pair.
 */
#include "release/curl_proxy.hpp"

#include "common/text.hpp"
#include "platform/environment.hpp"

namespace zelto {
namespace {

// The non-empty entries of a list parted by any of `separators`.
std::vector<std::string_view> entries(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> found;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find_first_of(separators, start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) found.push_back(list.substr(start, end - start));
    // Stepping past each separator and keeping only runs with end > start drops empty entries, so
    // "a;;b" gives "a" and "b".
    start = end + 1;
  }
  return found;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `pattern` with "*" standing for any run of characters, ignoring ASCII case.
bool matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<std::string> https_proxy_in(std::string_view proxies) {
  std::optional<std::string> for_every_scheme;
  for (std::string_view entry : entries(proxies, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // Only the first entry without "=" is kept, and a later non-empty "https=" entry still wins
      // over it; an empty "https=" value is passed over.
      if (!for_every_scheme) for_every_scheme = std::string(entry);
      continue;
    }
    const std::string_view value = entry.substr(equals + 1);
    if (text::equals_ignore_ascii_case(entry.substr(0, equals), "https") && !value.empty()) {
      return std::string(value);
    }
  }
  return for_every_scheme;
}

bool bypasses_proxy(std::string_view host, std::string_view bypass) {
  for (std::string_view pattern : entries(bypass, "; \t\r\n")) {
    if (pattern == "<local>") {
      if (host.find('.') == std::string_view::npos) return true;
      continue;
    }
    // An entry may name a scheme ("https://*.example.com"); the host decides.
    if (const std::size_t scheme = pattern.find("://"); scheme != std::string_view::npos) {
      pattern = pattern.substr(scheme + 3);
    }
    if (matches(pattern, host)) return true;
  }
  return false;
}

std::string_view host_of(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    rest = rest.substr(at + 1);
  }
  // A bracketed IPv6 literal keeps its brackets and ends at "]", so its colons are not taken for a
  // port.
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

std::vector<std::string> proxy_arguments(const std::string& url, bool proxy_variables_set,
                                         const std::optional<platform::ProxySettings>& settings) {
  if (proxy_variables_set || !settings) return {};
  const std::optional<std::string> proxy = https_proxy_in(settings->proxies);
  if (!proxy || bypasses_proxy(host_of(url), settings->bypass)) return {};
  return {"--proxy", *proxy};
}

std::vector<std::string> curl_proxy_arguments(const std::string& url) {
  const bool variables = platform::get_env("https_proxy") || platform::get_env("HTTPS_PROXY");
  return proxy_arguments(url, variables,
                         variables ? std::nullopt : platform::user_proxy_settings());
}

}  // namespace zelto
