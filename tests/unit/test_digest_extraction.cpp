/*
 * Tests digest_from_certutil_output, which finds a SHA-256 digest in a hash tool's printed output:
 * the first word of the first line that is exactly 64 hexadecimal digits, returned lower case.
 * Cases cover line endings, letter case, the form split into pairs, wrong lengths and invalid
 * UTF-8 around the digest.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "update/verify/digest.hpp"

namespace zelto {
namespace {

// Only its form matters here: 64 lower-case hexadecimal digits.
constexpr const char* digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

TEST(DigestExtraction, ReadsTheDigestFromCertutilOutput) {
  const std::string upper = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
  const struct {
    const char* what;
    std::string output;
    std::optional<std::string> found;
  } cases[] = {
      {"usual output with CRLF",
       std::string("SHA256 hash of C:\\Temp\\zelto_update_stage\\zelto-windows.zip:\r\n") + digest +
           "\r\nCertUtil: -hashfile command completed successfully.\r\n",
       digest},
      {"upper case is lower-cased", "SHA256 hash of x:\n" + upper + "\nCertUtil: done\n", digest},
      {"last line without a line feed, after leading blanks", std::string("head\n \t") + digest,
       digest},
      {"pairs of digits with blanks give none",
       "SHA256 hash of x:\n9f 86 d0 81 88 4c 7d 65 9a 2f ea a0 c5 5a d0 15 a3 bf 4f 1b 2b 0b 82 2c "
       "d1 5d 6c 15 b0 f0 0a 08\nCertUtil: -hashfile command completed successfully.\n",
       std::nullopt},
      {"63 digits are too few", std::string("x\n") + std::string(digest).substr(1) + "\n",
       std::nullopt},
      {"65 digits are too many", std::string("x\n") + digest + "0\n", std::nullopt},
      {"a non-hex letter spoils the word", "x\n" + std::string(63, 'a') + "g\n", std::nullopt},
      {"a digest glued to a file name is no word of 64 digits",
       std::string(digest) + "*zelto.zip\n", std::nullopt},
      {"a digest followed by a file name on its line counts (first word)",
       std::string(digest) + "  zelto.zip\n", digest},
      {"the first qualifying line wins",
       std::string("x\n") + digest + "\n" + std::string(64, 'b') + "\n", digest},
      {"empty output", "", std::nullopt},
  };
  // Each case carries its `what`, so a failure names the rule that broke.
  for (const auto& c : cases) {
    EXPECT_EQ(digest_from_certutil_output(c.output), c.found) << c.what;
  }
}

// The path line holds a lone byte E9 and a later line holds FF FE, neither valid UTF-8; the digest
// line between them must still be found.
TEST(DigestExtraction, InvalidUtf8AroundTheDigestDoesNotHideIt) {
  const std::string output =
      std::string("SHA256 hash of C:\\T\xE9mp\\x.zip:\r\n") + digest + "\r\n\xFF\xFE done\r\n";
  EXPECT_EQ(digest_from_certutil_output(output), std::optional<std::string>(digest));
}

}  // namespace
}  // namespace zelto
