/*
 * Generates long, repeatable release bodies in mixed Vietnamese and English, cut to an exact
 * number of Unicode code points. A fixed-seed xorshift generator picks the list markers, line
 * lengths and words. append_limited counts code points by skipping UTF-8 continuation bytes and
 * stops before the first character that would pass the limit, and both public functions loop until
 * it returns false.
 */
#include "support/release_bodies.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace zelto::testing {

namespace {

// Many words are multi-byte, so byte length and code-point count differ.
constexpr std::array<std::string_view, 24> words = {
    "Sửa",      "lỗi",   "đồng",    "bộ",     "khi",    "mạng",     "chập",    "chờn",
    "tăng",     "tốc",   "khởi",    "động",   "Faster", "start-up", "on",      "older",
    "machines", "cache", "(#1234)", "Ctrl+K", "tìm",    "nhanh.",   "update,", "ổn định;"};

// A small deterministic generator: the bodies must not change between runs.
struct Sequence {
  // The seed must be nonzero, because xorshift maps zero to zero forever.
  std::uint32_t state = 2463534242u;
  std::uint32_t next(std::uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The result lies in [0, bound).
    return state % bound;
  }
};

bool is_continuation(char c) {
  // Continuation bytes have the top bits 10, so they never start a code point.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends `piece` while the text has fewer than `limit` code points; returns
// false once the limit is reached (the piece is cut at a character boundary).
bool append_limited(std::string& out, std::size_t& count, std::string_view piece,
                    std::size_t limit) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (!is_continuation(piece[i])) {
      // The text stops before a lead or ASCII byte once the count is full, so that character's
      // continuation bytes are never added and the text stays valid UTF-8.
      if (count == limit) return false;
      ++count;
    }
    out += piece[i];
  }
  // Reaching the limit exactly also returns false, so the caller stops without building another
  // piece.
  return count < limit;
}

}  // namespace

std::string long_release_body(std::size_t characters) {
  std::string out;
  std::size_t count = 0;
  Sequence random;
  for (int line = 0;; ++line) {
    std::string text;
    if (line % 40 == 0) {
      text.append("### Bản phát hành ").append(std::to_string(line / 40)).append("\n\n");
    } else if (line % 97 == 50) {
      text.append("### Downloads\n- zelto-windows-x64.zip\n- SHA256SUMS.txt\n\n");
    } else {
      text.append(random.next(2) == 0 ? "- " : "* ");
      // Each list line has 6 to 27 words.
      const std::uint32_t length = 6 + random.next(22);
      for (std::uint32_t w = 0; w < length; ++w) {
        if (w > 0) text += ' ';
        text += words[random.next(words.size())];
      }
      text += '\n';
    }
    // With characters = 0 the first byte '#' hits the limit at once, so the result is empty.
    if (!append_limited(out, count, text, characters)) return out;
  }
}

std::string single_paragraph(std::size_t characters) {
  std::string out;
  std::size_t count = 0;
  Sequence random;
  for (;;) {
    std::string word(words[random.next(words.size())]);
    word += ' ';
    if (!append_limited(out, count, word, characters)) return out;
  }
}

}  // namespace zelto::testing
