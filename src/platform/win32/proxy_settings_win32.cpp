#include <windows.h>
#include <winhttp.h>

#include "platform/proxy_settings.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {
namespace {

using GetProxyConfig = BOOL(WINAPI*)(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG*);

// Not imported: winhttp.dll is no library Windows always takes from its own
// folder, so an import would load a copy dropped beside the launcher.
GetProxyConfig proxy_config_function() {
  static const GetProxyConfig function = [] {
    HMODULE winhttp = ::LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!winhttp) return GetProxyConfig{nullptr};
    return reinterpret_cast<GetProxyConfig>(reinterpret_cast<void*>(
        ::GetProcAddress(winhttp, "WinHttpGetIEProxyConfigForCurrentUser")));
  }();
  return function;
}

// Takes a text the call allocated, freeing it.
std::string take(LPWSTR text) {
  if (text == nullptr) return {};
  std::string narrow = detail::narrow(text);
  ::GlobalFree(text);
  return narrow;
}

}  // namespace

std::optional<ProxySettings> user_proxy_settings() {
  const GetProxyConfig get = proxy_config_function();
  if (!get) return std::nullopt;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!get(&config)) return std::nullopt;
  ProxySettings settings;
  settings.automatic = config.fAutoDetect || config.lpszAutoConfigUrl != nullptr;
  (void)take(config.lpszAutoConfigUrl);
  settings.proxies = take(config.lpszProxy);
  settings.bypass = take(config.lpszProxyBypass);
  return settings;
}

}  // namespace zelto::platform
