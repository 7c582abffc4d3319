/*
 * Checks sha256_hex against standard test vectors. It also checks that the incremental Sha256
 * object, fed through update and closed with finish_hex, gives the same digest as the one-shot
 * call however the input is split between two updates.
 */
#include <gtest/gtest.h>

#include <string>

#include "sha256.hpp"

namespace zelto::release_tool {
namespace {

TEST(Sha256, GivesTheStandardsTestVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The empty message checks padding alone, and the million-byte message runs through many blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits in the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha256_hex(c.message), c.digest) << c.message.size() << " bytes";
  }
}

TEST(Sha256, FeedingInPiecesGivesTheSameDigest) {
  // Lengths around the block and padding boundaries, split at every place.
  for (const std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 130u}) {
    std::string message;
    for (std::size_t i = 0; i < length; ++i) message += static_cast<char>(i * 7 + 1);
    const std::string whole = sha256_hex(message);
    // Cuts at 0 and at length make one of the two updates empty, which must leave the state
    // unchanged.
    for (std::size_t cut = 0; cut <= length; ++cut) {
      Sha256 pieces;
      pieces.update(std::string_view(message).substr(0, cut));
      pieces.update(std::string_view(message).substr(cut));
      ASSERT_EQ(pieces.finish_hex(), whole) << "length " << length << ", cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace zelto::release_tool
