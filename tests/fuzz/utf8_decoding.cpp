// Tool output decoded as UTF-8, each invalid sequence replaced by U+FFFD.

#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"

namespace text = zelto::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zelto::fuzz::as_text(data, size);
  const std::string decoded = text::from_utf8_lossy(bytes);

  FUZZ_CHECK(text::is_valid_utf8(decoded));
  // Valid text passes unchanged, and only valid text does.
  FUZZ_CHECK(text::is_valid_utf8(bytes) == (decoded == bytes));
  // At most one U+FFFD (three bytes) for each byte.
  FUZZ_CHECK(decoded.size() <= 3 * bytes.size());
  FUZZ_CHECK(text::from_utf8_lossy(decoded) == decoded);

  // An ASCII byte is never part of a longer sequence: the decoder starts
  // afresh there, so splitting the bytes before it changes nothing.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 4) {
    if (static_cast<unsigned char>(bytes[cut]) >= 0x80) continue;
    FUZZ_CHECK(text::from_utf8_lossy(bytes.substr(0, cut)) +
                   text::from_utf8_lossy(bytes.substr(cut)) ==
               decoded);
  }

  // The helpers built on the decoder keep valid text valid.
  if (text::is_valid_utf8(bytes)) {
    FUZZ_CHECK(text::is_valid_utf8(text::trim(bytes)));
    FUZZ_CHECK(text::is_valid_utf8(text::first_word(bytes)));
    for (const std::string_view line : text::split_lines(bytes)) {
      FUZZ_CHECK(text::is_valid_utf8(line));
    }
  }
  return 0;
}
