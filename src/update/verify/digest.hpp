#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// Whether `word` is a SHA-256 digest written out: exactly 64 hexadecimal
// digits, in either case.
bool is_sha256_text(std::string_view word);

// The SHA-256 digest in `certutil -hashfile` output: the first line whose
// first word is 64 hexadecimal digits, lower-cased. Absent otherwise (for
// instance when the digest is written as pairs of digits with blanks).
std::optional<std::string> digest_from_certutil_output(std::string_view output);

// The file's SHA-256 as 64 lower-case hexadecimal digits, computed by
// `certutil`; absent when the tool cannot be started, fails or prints none.
std::optional<std::string> file_sha256(const std::string& path);

}  // namespace zelto
