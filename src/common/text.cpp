/*
 * UTF-8 helpers built around one decoder: decode_char reads a single character, or the maximal
 * invalid subpart, at the front of a view. The lossy conversion, the validity test, white-space
 * measuring, trimming and the first-word search all step forward by its length. The other
 * functions work on raw bytes: ASCII case folding, prefix and suffix tests, line splitting and
 * encoding one code point.
 */
#include "common/text.hpp"

namespace zelto::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

DecodedChar decode_char(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t needed = 0;
  char32_t value = 0;
  // Bounds of the second byte: they exclude overlong forms, surrogates and
  // code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes and lead bytes outside the ranges above return the default, which
    // is one invalid byte of length 1.
    return {};
  }

  for (std::size_t i = 1; i <= needed; ++i) {
    // A missing or out-of-range byte ends the sequence with length i, which covers only the bytes
    // already accepted, so the offending byte starts the next decode: E2 82 41 gives one invalid
    // subpart of length 2, then 'A'.
    if (i >= s.size()) return {kReplacement, i, false};
    const unsigned char b = byte(i);
    if (b < low || b > high) return {kReplacement, i, false};
    // Only the second byte has the narrowed bounds; for lead E0 it must lie in A0..BF, and every
    // later byte in 80..BF.
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3Fu);
  }
  return {value, needed + 1, true};
}

namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

char ascii_lower_char(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string from_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const DecodedChar d = decode_char(bytes);
    if (d.valid) {
      out.append(bytes.substr(0, d.length));
    } else {
      append_utf8(out, kReplacement);
    }
    bytes.remove_prefix(d.length);
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const DecodedChar d = decode_char(bytes);
    if (!d.valid) return false;
    bytes.remove_prefix(d.length);
  }
  return true;
}

std::size_t white_space_length(std::string_view s) {
  if (s.empty()) return 0;
  const DecodedChar d = decode_char(s);
  // An invalid subpart never counts as white space, so it stops trim and first_word the way a
  // letter does.
  return d.valid && is_white_space(d.code_point) ? d.length : 0;
}

std::string_view trim(std::string_view s) {
  while (const std::size_t n = white_space_length(s)) s.remove_prefix(n);
  // White space is found by decoding forwards, so walk the rest once and
  // remember where the last character that is not white space ends.
  std::size_t end = 0;
  // Example: for "a b" followed by U+00A0, end becomes 1 after 'a' and 3 after 'b', and the
  // two-byte space is passed over, giving "a b".
  for (std::size_t pos = 0; pos < s.size();) {
    const std::string_view rest = s.substr(pos);
    if (const std::size_t n = white_space_length(rest)) {
      pos += n;
    } else {
      pos += decode_char(rest).length;
      end = pos;
    }
  }
  return s.substr(0, end);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bytes outside A-Z, including every non-ASCII byte, must match exactly.
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return true;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.ends_with(suffix);
}

bool contains(std::string_view s, std::string_view needle) {
  return s.find(needle) != std::string_view::npos;
}

std::string_view first_word(std::string_view s) {
  while (const std::size_t n = white_space_length(s)) s.remove_prefix(n);
  std::size_t end = 0;
  while (end < s.size() && white_space_length(s.substr(end)) == 0) {
    end += decode_char(s.substr(end)).length;
  }
  return s.substr(0, end);
}

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  // The loop stops once nothing is left, so a final line feed adds no empty line: "a\r\nb\n" gives
  // "a" and "b", "\n" gives one empty line, and "" gives none.
  while (!s.empty()) {
    const std::size_t lf = s.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back(s);
      break;
    }
    std::string_view line = s.substr(0, lf);
    // Only a carriage return right before a line feed is removed; a last line without a line feed
    // keeps its own.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    s.remove_prefix(lf + 1);
  }
  return lines;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Example: U+00E9 takes this branch, and 0xC0|3 and 0x80|0x29 give the bytes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace zelto::text
