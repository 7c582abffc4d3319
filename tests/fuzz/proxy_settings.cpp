// The user's proxy list and bypass list, as the system's settings hold them:
// the https proxy found is always one entry of the list, and the bypass
// decision never depends on anything but the list and the host.

#include <string>

#include "fuzz_check.hpp"
#include "release/curl_proxy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelto::fuzz::as_text(data, size);
  if (const auto proxy = zelto::https_proxy_in(text)) {
    FUZZ_CHECK(!proxy->empty());
    FUZZ_CHECK(text.find(*proxy) != std::string_view::npos);
  }
  // The first line as a host, the rest as the bypass list.
  const std::size_t line = text.find('\n');
  const std::string_view host = text.substr(0, line);
  const std::string_view bypass = line == std::string_view::npos ? "" : text.substr(line + 1);
  const bool bypassed = zelto::bypasses_proxy(host, bypass);
  FUZZ_CHECK(zelto::bypasses_proxy(host, std::string(bypass) + ";" + std::string(bypass)) ==
             bypassed);
  if (host.find_first_of("; \t\r\n") == std::string_view::npos && !host.empty() &&
      host.find("://") == std::string_view::npos) {
    FUZZ_CHECK(zelto::bypasses_proxy(host, host));
  }
  (void)zelto::host_of(text);
  return 0;
}
