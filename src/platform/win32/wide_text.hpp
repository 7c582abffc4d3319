#pragma once

#include <string>
#include <string_view>

// Conversions between the launcher's UTF-8 texts and the UTF-16 of the W APIs.
namespace zelto::platform::detail {

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// A lone surrogate becomes U+FFFD; `valid`, when given, tells whether there was none.
std::string narrow(std::wstring_view utf16, bool* valid = nullptr);

}  // namespace zelto::platform::detail
