/*
 * Tests reading lines in the form sha256sum writes and comparing a digest against such a list.
 * read_digest_list_line wants exactly 64 hexadecimal digits at the start of the line, a separator
 * of two blanks, " *" or a tab, and a non-empty name kept as written. compare_with_digest_list,
 * given the package name, passes only a line naming that package; without a name, the digest
 * anywhere in the text passes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "update/verify/digest_list.hpp"
#include "update/verify/integrity_check.hpp"

namespace zelto {
namespace {

const std::string digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string other = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
const std::string package = "Zelto-Windows-x64.zip";

// The first digit made a letter that is no hexadecimal digit.
std::string not_hexadecimal(std::string s) {
  s[0] = 'g';
  return s;
}

// Only a to f change, so the result is the same digest in upper case.
std::string upper(std::string s) {
  for (char& c : s) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

TEST(DigestList, ReadsTheLinesSha256sumWrites) {
  struct Case {
    std::string line;
    std::optional<std::string> name;  // absent: not a line of the list's form
  };
  // Blanks inside and after the name are kept; in " **star.zip" the first star is the binary-mode
  // mark and the second belongs to the name.
  const Case cases[] = {
      {digest + "  " + package, package},                               // text mode
      {digest + " *" + package, package},                               // binary mode
      {upper(digest) + "\t" + package, package},                        // any case, a tab
      {digest + "  name with  blanks.zip ", "name with  blanks.zip "},  // taken as written
      {digest + " **star.zip", "*star.zip"},
      {digest + package, std::nullopt},                          // no white space
      {digest + "0  " + package, std::nullopt},                  // 65 digits
      {digest.substr(1) + "  " + package, std::nullopt},         // 63 digits
      {" " + digest + "  " + package, std::nullopt},             // indented
      {not_hexadecimal(digest) + "  " + package, std::nullopt},  // not hexadecimal
      {digest + "  ", std::nullopt},                             // no name
      {digest + " *", std::nullopt},
      {digest + "\xc2\xa0" + package, std::nullopt},           // not an ASCII blank
      {"SHA256 (" + package + ") = " + digest, std::nullopt},  // another tool's form
  };
  for (const Case& c : cases) {
    const auto read = read_digest_list_line(c.line);
    // ASSERT ends the test on a mismatch, so the dereference below never reads an absent name.
    ASSERT_EQ(read.has_value(), c.name.has_value()) << c.line;
    if (read) {
      EXPECT_EQ(read->name, *c.name) << c.line;
      // The upper-case line comes back lower case, equal to `digest`.
      EXPECT_EQ(read->digest, digest) << c.line;
    }
  }
}

TEST(DigestList, WithANameOnlyALineNamingThePackagePasses) {
  struct Case {
    const char* what;
    std::string list;
    IntegrityOutcome named;     // in a build with keys
    IntegrityOutcome anywhere;  // in a build without keys
  };
  using O = IntegrityOutcome;
  // Each list runs twice: with the package name, as a build with keys does, and without one, as a
  // build without keys does. The name must match byte for byte, so a case difference or an ".old"
  // suffix is a mismatch, while the digest itself is matched in any case; bytes that are not UTF-8
  // give not_made in both runs.
  const Case cases[] = {
      {"its own line among others",
       other + "  zelto-linux-x64.tar.gz\r\n" + upper(digest) + " *" + package + "\r\n", O::passed,
       O::passed},
      {"only under another name", digest + "  zelto-linux-x64.tar.gz\n" + other + "  " + package,
       O::mismatch, O::passed},
      {"under a name that differs in letter case", digest + "  zelto-windows-x64.zip\n",
       O::mismatch, O::passed},
      {"under a longer name", digest + "  " + package + ".old\n", O::mismatch, O::passed},
      {"only inside another text", "sha256: " + digest + "  " + package + "\n", O::mismatch,
       O::passed},
      {"not at all", other + "  " + package + "\n", O::mismatch, O::mismatch},
      {"not UTF-8 text", digest + "  " + package + "\n\xff", O::not_made, O::not_made},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_with_digest_list(c.list, digest, package), c.named) << c.what;
    EXPECT_EQ(compare_with_digest_list(c.list, digest), c.anywhere) << c.what;
  }
}

}  // namespace
}  // namespace zelto
