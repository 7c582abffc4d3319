/*
 * Checks how a signed checksum list is verified. release_signing turns configured lines into keys,
 * read_signature_file parses a minisign signature file, and comment_binds_tag checks that the
 * trusted comment names the release tag. check_signature combines them into a SignatureCheck
 * holding a problem, the key id and whether the tag is bound. The test keys and signatures are
 * fixed texts, and replaced() changes one spot in them to make failing inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/verify/release_keys.hpp"
#include "update/verify/signature_check.hpp"

namespace zelto {
namespace {

// Signed with the test-only key of tests/keys by minisign 0.11.
constexpr const char* test_key = "RWRrzGvF+R8iNOonWZFgKmc3OaO6eiZCKIvb4o1cFS/MFLB0TG3l/Jxm";
constexpr const char* test_key_id = "34221FF9C56BCC6B";
constexpr const char* other_key = "RWRc2NCcSS0e+kWNjxPjrcJdHnbHuNWF7QLwxvohRIEK+0T1VMwqBAaC";
constexpr const char* list =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef  Zelto-Windows-x64.zip\n";
// minisign -S -t "tag:v0.2.4 zelto 0.2.4" (prehashed, "ED")
constexpr const char* prehashed =
    "untrusted comment: signature from minisign secret key\n"
    "RURrzGvF+R8iNB3t2cJq88cxKScf6dJaoLo2c9qfUD/43jFUYEcohlQh4+9xRk2R94F5lUTjKMkBBVapm+lI80/"
    "qTAU0TGZ1fQg=\n"
    "trusted comment: tag:v0.2.4 zelto 0.2.4\n"
    "g8MxEk0Opn11W4CwEYELxEXy8up6Y1q22Suhk2ikI2IIu4C9tpAZ5XdbhdCgR8QqNKGLLvmk8ZhXb+MddUqUBA==\n";
// minisign -S -l -t "tag:v0.2.4" (legacy, "Ed")
constexpr const char* legacy =
    "untrusted comment: signature from minisign secret key\n"
    "RWRrzGvF+R8iNNA714Jhe3TcpDtLTQjpAmFsWqKgQM/"
    "QN4HfuqfZHuCYfBMReVjDodYCb9Y+aFgLnkCH3Ka1209N7qXU3XC0Zgw=\n"
    "trusted comment: tag:v0.2.4\n"
    "n6+JkKIA7mBXmgDBlblA3WjLOz31UVJr+7+wFNB9G5Y7ixWwQqz1FRffo6VLBNN6wBmv/nJxOzw9gTfwnY0pAw==\n";

// Keeps only the parsed keys and drops whether signing is required.
std::vector<SigningKey> keys(std::vector<std::string_view> lines) {
  return release_signing(lines).keys;
}

// Replaces the first match only. from must occur in text, because find would return npos and
// replace would throw.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Both signature forms verify even when an unknown key comes first in the list, and each reports
// the test key's id and a bound tag.
TEST(SignatureCheck, AcceptsWhatMinisignSignedForTheTagInBothForms) {
  for (const char* signature : {prehashed, legacy}) {
    const SignatureCheck check =
        check_signature(list, signature, keys({other_key, test_key}), "v0.2.4");
    EXPECT_FALSE(check.problem) << *check.problem;
    EXPECT_EQ(check.key_id, test_key_id);
    EXPECT_TRUE(check.tag_bound);
  }
  // Carriage returns before the line feeds, as a Windows checkout may leave them.
  std::string crlf;
  // Each line feed becomes a carriage return plus line feed, so the reader must accept CRLF line
  // ends.
  for (const char c : std::string(prehashed))
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_FALSE(check_signature(list, crlf, keys({test_key}), "v0.2.4").problem);
}

// Every failure leaves tag_bound false. Once the file has been read, the key id is still reported,
// and only an unreadable file leaves it empty.
TEST(SignatureCheck, RefusesEveryOtherSignature) {
  struct Case {
    const char* what;
    std::string list;
    std::string signature;
    std::vector<std::string_view> keys;
    std::string tag;
    bool key_known;  // the file was read and its key id reported
  };
  // Naming v0.2.5 in the trusted comment breaks the signature over that comment, so even a check
  // against v0.2.5 fails.
  const std::string tampered =
      replaced(prehashed, "tag:v0.2.4 zelto 0.2.4", "tag:v0.2.5 zelto 0.2.4");
  const Case cases[] = {
      {"an unknown key", list, prehashed, {other_key}, "v0.2.4", true},
      {"no keys at all", list, prehashed, {}, "v0.2.4", true},
      {"another list", replaced(list, "0123", "1123"), prehashed, {test_key}, "v0.2.4", true},
      {"another list, legacy", std::string(list) + " ", legacy, {test_key}, "v0.2.4", true},
      {"a changed trusted comment", list, tampered, {test_key}, "v0.2.5", true},
      {"another tag", list, prehashed, {test_key}, "v0.2.5", true},
      {"a tag word that only starts alike", list, prehashed, {test_key}, "v0.2", true},
      {"an unreadable file",
       list,
       "untrusted comment: x\nnot base64\n",
       {test_key},
       "v0.2.4",
       false},
  };
  for (const Case& c : cases) {
    const SignatureCheck check = check_signature(c.list, c.signature, keys(c.keys), c.tag);
    EXPECT_TRUE(check.problem) << c.what;
    EXPECT_FALSE(check.tag_bound) << c.what;
    EXPECT_EQ(check.key_id.has_value(), c.key_known) << c.what;
  }
}

// A file is read only when it has exactly four lines with the exact comment prefixes, a known
// algorithm, and signature fields that decode to their exact length. A cut, a fifth line, a blank
// inside the base64, or one byte too few or too many all fail.
TEST(SignatureFile, ReadsOnlyTheFourLinesMinisignWrites) {
  const auto read = read_signature_file(prehashed);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->prehashed);
  EXPECT_EQ(key_id_text(read->key_id), test_key_id);
  EXPECT_EQ(read->trusted_comment, "tag:v0.2.4 zelto 0.2.4");
  EXPECT_FALSE(read_signature_file(legacy)->prehashed);

  const std::string refused[] = {
      "",
      std::string(prehashed).substr(0, std::string(prehashed).rfind("g8Mx")),
      std::string(prehashed) + "fifth line\n",
      replaced(prehashed, "untrusted comment: ", "comment: "),
      replaced(prehashed, "trusted comment: tag", "trusted comment:tag"),
      replaced(prehashed, "RURrzGvF", "RUNrzGvF"),           // algorithm "EC"
      replaced(prehashed, "fQg=", "fQ=="),                   // one byte short
      replaced(prehashed, "MddUqUBA==", "MddUqUBAAA=="),     // one byte long
      replaced(prehashed, "RURrzGvF+R8i", "RURrzGvF +R8i"),  // a blank inside
  };
  for (const std::string& text : refused) EXPECT_FALSE(read_signature_file(text)) << text;
}

// The tag must follow "tag:" exactly, start a word, and end at a space, a tab or the end of the
// comment. So v0.2 inside v0.2.40, a following comma, a case change, a blank after the colon, or a
// non-breaking space not in the tag itself do not bind.
TEST(SignatureFile, TagWordMustStandAloneAndExact) {
  struct Case {
    const char* comment;
    const char* tag;
    bool bound;
  };
  const char* no_break_tag =
      "v0.2.4\xc2\xa0"
      "beta";  // git allows U+00A0 in a tag
  const Case cases[] = {
      {"tag:v0.2.4", "v0.2.4", true},
      {"zelto tag:v0.2.4\tbuilt", "v0.2.4", true},
      {"\t tag:v0.2.4  ", "v0.2.4", true},
      // Only spaces and tabs part words: other white space is part of the tag.
      {"tag:v0.2.4\xc2\xa0"
       "beta",
       "v0.2.4", false},
      {"tag:v0.2.4\xc2\xa0"
       "beta",
       no_break_tag, true},
      {"tag:v0.2.4\xe3\x80\x80x", "v0.2.4", false},  // an ideographic space
      {"tag:v0.2.4\nx", "v0.2.4", false},
      {"tag:v0.2.4\xc2\xa0"
       "beta",
       "v0.2.4\xc2\xa0", false},
      {"tag:v0.2.4,", "v0.2.4", false},
      {"tag:v0.2.40", "v0.2.4", false},
      {"xtag:v0.2.4", "v0.2.4", false},
      {"tag:V0.2.4", "v0.2.4", false},
      {"tag: v0.2.4", "v0.2.4", false},
      {"", "v0.2.4", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comment_binds_tag(c.comment, c.tag), c.bound) << c.comment << " / " << c.tag;
}

// No lines means signing is not required. Any line, even one that is not a key, makes it required,
// and only lines that parse as public keys join keys, in their given order.
TEST(ReleaseKeys, OnlyPublicKeyLinesBecomeKeysButAnyLineMakesSigningRequired) {
  const ReleaseSigning none = release_signing({});
  EXPECT_FALSE(none.required);
  const ReleaseSigning signing = release_signing(
      {test_key, "RWQAAEIyAAAAAAAA", "untrusted comment: minisign public key", other_key});
  EXPECT_TRUE(signing.required);
  ASSERT_EQ(signing.keys.size(), 2u);
  EXPECT_EQ(key_id_text(signing.keys[0].id), test_key_id);
  const ReleaseSigning broken = release_signing({"not a key"});
  EXPECT_TRUE(broken.required);
  EXPECT_TRUE(broken.keys.empty());
}

}  // namespace
}  // namespace zelto
