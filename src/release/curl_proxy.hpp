#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proxy_settings.hpp"

// The user's Windows proxy for curl.exe, which reads only the proxy
// variables of its environment. Behind an explicit proxy no update would be
// offered otherwise: every query would fail after its connect limit.
//
// Only a fixed proxy is followed. A configuration script or automatic
// detection (WPAD) is not: finding the script, fetching it and running it
// (WinHttpGetProxyForUrl) may take seconds that the start, which hands over
// to Zelto within its query's four seconds, does not have; such users go
// direct, as before, unless they also set a fixed proxy or https_proxy.
namespace zelto {

// The proxy for https in the system's list: the "https=" entry, else an
// entry for every scheme; absent when none.
std::optional<std::string> https_proxy_in(std::string_view proxies);

// Whether the bypass list names `host`: patterns with "*" wildcards, compared
// ignoring ASCII case, and "<local>" for a name without a dot.
bool bypasses_proxy(std::string_view host, std::string_view bypass);

// The host name of an address ("https://host:port/path" gives "host").
std::string_view host_of(std::string_view url);

// The arguments that send a run for `url` through the user's proxy: none when
// the proxy variables are set (curl follows them itself), when no fixed
// https proxy is set, or when the bypass list names the host.
std::vector<std::string> proxy_arguments(const std::string& url, bool proxy_variables_set,
                                         const std::optional<platform::ProxySettings>& settings);

// The same, from this process's environment and the user's settings.
std::vector<std::string> curl_proxy_arguments(const std::string& url);

}  // namespace zelto
