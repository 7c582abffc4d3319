#pragma once

#include <string_view>

namespace zelto {

// Whether the API's final status, as split from the client's output, sends
// the launcher to the release record on the web host: a refusal (403, which
// is also how the request limit for an address is refused, or 429, its
// secondary limits) or a server error (any 5xx). A 200 is the answer itself
// and a 404 says that no release exists; neither falls back, and neither
// does a transfer that failed, since the web host is then as far out of
// reach and the start must not wait twice.
bool falls_back_to_record(std::string_view api_status);

}  // namespace zelto
