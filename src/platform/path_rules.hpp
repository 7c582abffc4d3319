#pragma once

#include <cstddef>
#include <string_view>

// The host's path rules that the portable path operations build on.
// Implemented once per host.
namespace zelto::platform::detail {

// The separator that join_path inserts.
char preferred_separator();

// Length of the root prefix of `path`: the part that no parent can be taken
// from ("/" on POSIX; "C:", "C:\", "\", "\\server\share\" on Windows).
std::size_t root_length(std::string_view path);

// Whether two path components name the same entry.
bool same_component(std::string_view a, std::string_view b);

}  // namespace zelto::platform::detail
