/*
 * Converts between UTF-8 and UTF-16 by hand. widen first makes the input well-formed with the
 * lossy pass, then decodes each sequence and splits code points above 0xFFFF into surrogate pairs.
 * narrow joins well-formed surrogate pairs back into one code point and replaces each lone
 * surrogate with U+FFFD, telling the caller through the optional flag.
 */
#include "platform/win32/wide_text.hpp"

#include "common/text.hpp"

namespace zelto::platform::detail {
std::wstring widen(std::string_view utf8) {
  // After the lossy pass every sequence is well-formed, so decoding needs no checks.
  const std::string clean = text::from_utf8_lossy(utf8);
  std::wstring out;
  out.reserve(clean.size());
  for (std::size_t i = 0; i < clean.size();) {
    const auto b = static_cast<unsigned char>(clean[i]);
    // The lead byte gives the count of continuation bytes, and the mask keeps only its payload
    // bits; the lossy pass guarantees a continuation byte never arrives here as a lead.
    std::size_t extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k <= extra; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(clean[i + k]) & 0x3Fu);
    }
    i += extra + 1;
    // Example: U+1F600 minus 0x10000 is 0xF600, whose top ten bits give 0xD83D and bottom ten bits
    // give 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::string narrow(std::wstring_view utf16, bool* valid) {
  std::string out;
  out.reserve(utf16.size());
  bool all_valid = true;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    // Going through char16_t reads each wchar_t as an unsigned 16-bit unit before it is widened.
    const char32_t unit = static_cast<char16_t>(utf16[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size()) {
      const char32_t next = static_cast<char16_t>(utf16[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      all_valid = false;
      text::append_utf8(out, 0xFFFD);
    } else {
      text::append_utf8(out, unit);
    }
  }
  if (valid != nullptr) *valid = all_valid;
  return out;
}

}  // namespace zelto::platform::detail
