#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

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

// Unpacks the package into `unpack_dir`: a ".zip" through PowerShell's
// Expand-Archive, anything else is the program itself and is copied there as
// "zelto.exe". Fails with the text to show when PowerShell cannot be started
// (the system's error) or ends with a non-zero exit code (its error output),
// and with the system's error when the program cannot be copied whole.
Status<> unpack_package(const std::string& package_path, const std::string& unpack_dir);

}  // namespace zelto
