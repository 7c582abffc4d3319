/*
 * Tests how the system's proxy settings become curl arguments: picking the HTTPS proxy from a list
 * of entries, matching a host against a bypass list, taking the host from an address, and deciding
 * when proxy_arguments adds --proxy.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "release/curl_proxy.hpp"

namespace zelto {
namespace {

// Entries are split by ';' or blanks; a scheme=host entry counts only for https, matched without
// regard to case, and a bare entry serves every scheme; an empty "https=" is passed over, so the
// bare entry after it wins.
TEST(CurlProxy, TheHttpsEntryOfTheSystemsListElseOneForEveryScheme) {
  const struct {
    const char* proxies;
    std::optional<std::string> https;
  } cases[] = {
      {"", std::nullopt},
      {"proxy.corp:8080", "proxy.corp:8080"},
      {"http=web.corp:80;https=secure.corp:8443;ftp=f.corp:21", "secure.corp:8443"},
      {"HTTPS=secure.corp:8443", "secure.corp:8443"},
      {"http=web.corp:80", std::nullopt},
      {"http=web.corp:80 https=secure.corp:8443", "secure.corp:8443"},
      {"https=;proxy.corp:3128", "proxy.corp:3128"},
      {"http://proxy.corp:3128", "http://proxy.corp:3128"},
  };
  for (const auto& c : cases) EXPECT_EQ(https_proxy_in(c.proxies), c.https) << c.proxies;
}

// "<local>" matches names without a dot, so "intranet" is bypassed but "api.github.com" is not;
// "*.github.com" needs a label before the suffix, so "github.com" itself misses; a scheme in an
// entry is ignored, and a shorter suffix such as "api.github.co" does not match.
TEST(CurlProxy, TheBypassListMatchesHostsWithWildcardsAndLocalNames) {
  const struct {
    const char* host;
    const char* bypass;
    bool bypassed;
  } cases[] = {
      {"api.github.com", "", false},
      {"api.github.com", "api.github.com", true},
      {"API.GitHub.com", "api.github.com", true},
      {"api.github.com", "*.github.com", true},
      {"github.com", "*.github.com", false},
      {"objects.githubusercontent.com", "*.github.com;*.githubusercontent.com", true},
      {"api.github.com", "10.*; <local>", false},
      {"intranet", "10.*;<local>", true},
      {"10.1.2.3", "10.*;<local>", true},
      {"api.github.com", "https://api.github.com", true},
      {"api.github.com", "api.github.co", false},
      {"api.github.com", "*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bypasses_proxy(c.host, c.bypass), c.bypassed) << c.host << " / " << c.bypass;
  }
}

TEST(CurlProxy, TheHostOfAnAddress) {
  EXPECT_EQ(host_of("https://api.github.com/repos/x/releases/latest"), "api.github.com");
  EXPECT_EQ(host_of("https://downloads.example:8443/files/a.zip"), "downloads.example");
  EXPECT_EQ(host_of("https://user@host.example/x"), "host.example");
  EXPECT_EQ(host_of("https://host.example?x=1"), "host.example");
  // An IPv6 literal keeps its brackets, and its port is dropped like any other.
  EXPECT_EQ(host_of("https://[::1]:443/x"), "[::1]");
}

// With the second argument true nothing is added, as curl follows https_proxy itself; a host
// matched by the bypass list, no settings, or a configuration script alone also give no arguments.
TEST(CurlProxy, ArgumentsOnlyForAFixedProxyTheVariablesDoNotOverride) {
  const std::string url = "https://api.github.com/repos/x/releases/latest";
  const platform::ProxySettings fixed{"proxy.corp:8080", "<local>", false};
  using Args = std::vector<std::string>;
  EXPECT_EQ(proxy_arguments(url, false, fixed), (Args{"--proxy", "proxy.corp:8080"}));
  EXPECT_EQ(proxy_arguments(url, true, fixed), Args{}) << "curl follows https_proxy itself";
  EXPECT_EQ(proxy_arguments(url, false, std::nullopt), Args{});
  EXPECT_EQ(proxy_arguments(url, false, platform::ProxySettings{"", "", true}), Args{})
      << "a configuration script alone is not followed";
  EXPECT_EQ(proxy_arguments(url, false,
                            platform::ProxySettings{"proxy.corp:8080", "*.github.com", false}),
            Args{});
}

}  // namespace
}  // namespace zelto
