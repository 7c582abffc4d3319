#pragma once

#include <optional>
#include <string_view>

namespace zelto {

// Why `text` cannot be handed to the JSON reader as a whole JSON text, or
// nothing. The reader skips a byte order mark, which is no JSON whitespace,
// and takes a NUL byte for the end of its input, so whatever follows one
// would go unread. Neither byte can stand in a JSON text.
inline std::optional<std::string_view> json_text_problem(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return "byte order mark";
  if (text.find('\0') != std::string_view::npos) return "NUL byte in the text";
  return std::nullopt;
}

}  // namespace zelto
