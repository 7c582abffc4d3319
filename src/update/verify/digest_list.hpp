#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// One line of a digest list in the form sha256sum writes: 64 hexadecimal
// digits, white space (spaces or tabs), an optional "*" (sha256sum's binary
// mode), then the file's name up to the end of the line.
struct DigestListLine {
  std::string digest;  // lower-cased
  std::string_view name;
};

// Absent for a line of any other form, and for one without a name. The name
// is taken as written: no white space is trimmed from it and nothing is
// unescaped, so a name that itself begins with "*" is written after a
// second one.
std::optional<DigestListLine> read_digest_list_line(std::string_view line);

// Whether some line of the list gives `digest` (lower case) for exactly the
// file `name`. Lines end at line feeds; a carriage return before one is
// dropped.
bool digest_list_names(std::string_view list, std::string_view digest, std::string_view name);

}  // namespace zelto
