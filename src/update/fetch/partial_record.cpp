/*
 * Writes and reads the small text record kept beside a partial package download.
 * partial_record_text refuses any field that could not read back unchanged. read_partial_record
 * accepts only that exact layout: the header, then the address, size, tag and file lines in that
 * order, with nothing after them.
 */
#include "update/fetch/partial_record.hpp"

#include <charconv>
#include <system_error>

#include "common/text.hpp"

namespace zelto {
namespace {

// The header includes its line feed, so a header with more text on the same line is rejected.
constexpr std::string_view header = "zelto partial download 1\n";

// A value that fits on its line and reads back unchanged.
bool is_writable(std::string_view value) {
  if (!text::is_valid_utf8(value)) return false;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Line feed, every other control byte and DEL are refused, so a value can never split or end
    // its line.
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// Takes "<key>=<value>\n" from the front of `rest`.
std::optional<std::string_view> take_line(std::string_view& rest, std::string_view key) {
  // The key must be followed directly by "=", so "sizes=1" does not match "size". The emptiness
  // test keeps the index within rest.
  if (!rest.starts_with(key) || rest.substr(key.size()).empty() || rest[key.size()] != '=') {
    return std::nullopt;
  }
  const std::string_view after = rest.substr(key.size() + 1);
  const auto end = after.find('\n');
  // A final line without its line feed is rejected.
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = after.substr(0, end);
  if (!is_writable(value)) return std::nullopt;
  // rest advances only when a line is taken.
  rest = after.substr(end + 1);
  return value;
}

// Decimal digits without a leading zero (other than "0" itself), no sign,
// within 64 bits: the form std::to_string writes.
std::optional<std::uint64_t> read_size(std::string_view digits) {
  // Only the canonical form passes: "0" and "1234" are accepted, while "0123", "+5" and "" are
  // not.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  // from_chars reports out of range for anything above 18446744073709551615.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return size;
}

}  // namespace

std::optional<std::string> partial_record_text(const PartialDownload& download) {
  // The tag may be empty, but the address and file may not.
  if (download.address.empty() || download.file.empty()) return std::nullopt;
  for (const std::string* value : {&download.address, &download.tag, &download.file}) {
    if (!is_writable(*value)) return std::nullopt;
  }
  return std::string(header) + "address=" + download.address +
         "\nsize=" + std::to_string(download.size) + "\ntag=" + download.tag +
         "\nfile=" + download.file + "\n";
}

std::optional<PartialDownload> read_partial_record(std::string_view text) {
  if (!text.starts_with(header)) return std::nullopt;
  std::string_view rest = text.substr(header.size());
  const auto address = take_line(rest, "address");
  const auto size_digits = take_line(rest, "size");
  const auto tag = take_line(rest, "tag");
  const auto file = take_line(rest, "file");
  // Any text after the file line rejects the whole record.
  if (!address || !size_digits || !tag || !file || !rest.empty()) return std::nullopt;
  const auto size = read_size(*size_digits);
  // Empty address or file is rejected on reading too, matching what writing refuses.
  if (!size || address->empty() || file->empty()) return std::nullopt;
  return PartialDownload{std::string(*address), *size, std::string(*tag), std::string(*file)};
}

}  // namespace zelto
