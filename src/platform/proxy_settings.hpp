#pragma once

#include <optional>
#include <string>

namespace zelto::platform {

// The user's own proxy setting, as the system's Internet settings hold it.
struct ProxySettings {
  // The fixed proxies, as written there: "host:port" for every scheme, or
  // "http=host:port;https=host:port" scheme by scheme; empty for none.
  std::string proxies;
  // Hosts reached without a proxy: patterns parted by ";" or blanks,
  // "<local>" for names without a dot.
  std::string bypass;
  // Whether a configuration script or automatic detection is asked for
  // (these are not followed; see curl_proxy.hpp).
  bool automatic = false;
};

// Windows: WinHttpGetIEProxyConfigForCurrentUser, winhttp.dll loaded from
// the system folder when first asked. Absent when it cannot be read, and
// always on POSIX, where curl reads the proxy variables itself.
std::optional<ProxySettings> user_proxy_settings();

}  // namespace zelto::platform
