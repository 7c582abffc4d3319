#pragma once

#include <string>
#include <string_view>

namespace zelto {

// `text` as a PowerShell single-quoted string literal: every single-quote
// character (the apostrophe and U+2018 to U+201B, all of which PowerShell
// takes as quotes) is written twice, so no path can end the literal early.
std::string powershell_literal(std::string_view text);

// `text` as a PowerShell wildcard pattern that matches only itself: a
// backtick before each wildcard character ([ ] * ?) and before the backtick,
// the escape character itself.
std::string powershell_wildcard_escape(std::string_view text);

// The one-line script that unpacks `archive` (a literal path) into
// `destination` (a wildcard pattern, escaped here).
std::string expand_archive_script(std::string_view archive, std::string_view destination);

}  // namespace zelto
