#include "update/install/powershell_script.hpp"

namespace zelto {
namespace {

// Length of the single-quote character at the start of `s`, or 0.
std::size_t single_quote_length(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == '\'') return 1;
  // U+2018..U+201B are E2 80 98..9B in UTF-8.
  if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xE2 &&
      static_cast<unsigned char>(s[1]) == 0x80 && static_cast<unsigned char>(s[2]) >= 0x98 &&
      static_cast<unsigned char>(s[2]) <= 0x9B) {
    return 3;
  }
  return 0;
}

}  // namespace

std::string powershell_literal(std::string_view text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t quote = single_quote_length(text.substr(i));
    if (quote > 0) {
      const std::string_view q = text.substr(i, quote);
      out.append(q).append(q);
      i += quote;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  out.push_back('\'');
  return out;
}

std::string powershell_wildcard_escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '*' || c == '?' || c == '`') out.push_back('`');
    out.push_back(c);
  }
  return out;
}

std::string expand_archive_script(std::string_view archive, std::string_view destination) {
  // -DestinationPath has no literal form: it is read as a wildcard pattern,
  // so a folder such as "Lan [IT]" must be escaped to name itself.
  return "Expand-Archive -LiteralPath " + powershell_literal(archive) + " -DestinationPath " +
         powershell_literal(powershell_wildcard_escape(destination)) + " -Force";
}

}  // namespace zelto
