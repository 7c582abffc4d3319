#pragma once

#include <string>
#include <string_view>

namespace zelto::win32 {

// UTF-8 text as the UTF-16 that the wide Win32 functions take; invalid
// sequences become U+FFFD.
std::wstring widen(std::string_view utf8);

}  // namespace zelto::win32
