#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by every subsystem. Texts are UTF-8 in std::string.
namespace zelto::text {

// One step of UTF-8 decoding at the start of `s` (which is not empty).
// `length` is the number of bytes consumed: the whole character when `valid`,
// otherwise the maximal invalid subpart (at least one byte), which stands for
// exactly one U+FFFD.
struct DecodedChar {
  char32_t code_point = 0xFFFD;
  std::size_t length = 1;
  bool valid = false;
};
DecodedChar decode_char(std::string_view s);

// Bytes decoded as UTF-8, each invalid sequence replaced by U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t c);

// Removes Unicode White_Space characters at both ends.
std::string_view trim(std::string_view s);

// Changes only A-Z; every other byte stays.
std::string ascii_lower(std::string_view s);

bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);

// Length in bytes of the Unicode White_Space character starting at s[0], or 0.
std::size_t white_space_length(std::string_view s);

// First run of non-white-space characters (empty when there is none).
std::string_view first_word(std::string_view s);

// Splits at line feeds; a carriage return before a line feed is dropped; a
// last line without a line feed counts only if it is not empty.
std::vector<std::string_view> split_lines(std::string_view s);

}  // namespace zelto::text
