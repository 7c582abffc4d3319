// Paths written into the unpacking script as PowerShell single-quoted string
// literals. The reference reader below follows PowerShell's tokenizer: the
// literal opens with any single-quote character (the apostrophe or U+2018 to
// U+201B) and ends at the next one, unless another follows it, in which case
// the pair stands for the second of the two.

#include <optional>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "update/install/unpack.hpp"

namespace {

namespace text = zelto::text;

// Length of the single-quote character at the start of `s`, or 0.
std::size_t quote_length(std::string_view s) {
  if (s.starts_with('\'')) return 1;
  for (const std::string_view q : {"\u2018", "\u2019", "\u201A", "\u201B"}) {
    if (s.starts_with(q)) return q.size();
  }
  return 0;
}

// Length of the UTF-8 character at the start of `s` (valid text).
std::size_t char_length(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

struct Literal {
  std::string value;
  std::size_t length = 0;  // of the literal in the script, quotes included
};

std::optional<Literal> read_literal(std::string_view script) {
  const std::size_t open = quote_length(script);
  if (open == 0) return std::nullopt;
  Literal literal;
  std::size_t i = open;
  while (i < script.size()) {
    const std::string_view rest = script.substr(i);
    if (const std::size_t q = quote_length(rest)) {
      const std::size_t next = quote_length(rest.substr(q));
      if (next == 0) {
        literal.length = i + q;
        return literal;
      }
      literal.value.append(rest.substr(q, next));
      i += q + next;
      continue;
    }
    const std::size_t n = char_length(rest);
    literal.value.append(rest.substr(0, n));
    i += n;
  }
  return std::nullopt;  // never closed
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Paths reach the script as text, any unconvertible character replaced.
  const std::string path = text::from_utf8_lossy(zelto::fuzz::as_text(data, size));

  const std::string literal = zelto::powershell_literal(path);
  const auto read = read_literal(literal);
  FUZZ_CHECK(read && read->length == literal.size() && read->value == path);

  // In the script, the archive's literal ends where the path ends.
  constexpr std::string_view before = "Expand-Archive -LiteralPath ";
  const std::string script =
      zelto::expand_archive_script(path, "C:\\Temp\\zelto_update_stage\\extracted");
  FUZZ_CHECK(script.starts_with(before));
  const auto archive = read_literal(std::string_view(script).substr(before.size()));
  FUZZ_CHECK(archive && archive->value == path);
  FUZZ_CHECK(script.substr(before.size() + archive->length).starts_with(" -DestinationPath "));
  return 0;
}
