/*
 * On POSIX no user proxy settings are read; user_proxy_settings always returns nullopt.
 */
#include "platform/proxy_settings.hpp"

namespace zelto::platform {

std::optional<ProxySettings> user_proxy_settings() {
  return std::nullopt;
}

}  // namespace zelto::platform
