/*
 * Checks decode_release, which turns the text of a release answer into a GitHubRelease of tag,
 * notes, publish time and assets, or into an error message. The cases give it whole answers,
 * records with fields left out, arrays read in field order, and broken text. They compare either
 * the decoded record or the exact error wording. Object keys are matched after unescaping and with
 * exact case, unknown keys are skipped but must still be well-formed, and array elements fill
 * fields by position.
 */
#include <gtest/gtest.h>

#include <string>

#include "release/github_release.hpp"

namespace zelto {
namespace {

using namespace std::string_literals;

// The shape of the service's usual answer: many more keys than the four the
// launcher reads, nested objects, nulls and asset keys of their own.
const char* const usual_answer = R"({
  "url": "https://api.github.com/repos/pellam27/Zelto-Releases/releases/1",
  "assets_url": "https://api.github.com/repos/pellam27/Zelto-Releases/releases/1/assets",
  "html_url": "https://github.com/pellam27/Zelto-Releases/releases/tag/v0.2.4",
  "id": 1234567890,
  "author": {"login": "pellam27", "id": 42, "site_admin": false, "tags": ["a", {"b": null}]},
  "node_id": "RE_kwDO",
  "tag_name": "v0.2.4",
  "target_commitish": "main",
  "name": "Zelto 0.2.4",
  "draft": false,
  "prerelease": false,
  "created_at": "2026-11-28T07:00:00Z",
  "published_at": "2026-11-28T07:30:00Z",
  "assets": [
    {
      "url": "https://api.github.com/repos/pellam27/Zelto-Releases/releases/assets/1",
      "id": 1,
      "name": "zelto-windows-x64.zip",
      "label": null,
      "uploader": {"login": "pellam27"},
      "content_type": "application/zip",
      "state": "uploaded",
      "size": 18446744073709551615,
      "download_count": -3,
      "score": 1.5e3,
      "browser_download_url": "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/zelto-windows-x64.zip"
    },
    ["sha256sums.txt", 0, "https://example.test/sha256sums.txt"]
  ],
  "tarball_url": null,
  "body": "## Zelto 0.2.4\r\n- Nhanh h\u01a1n\n- \"quoted\"",
  "reactions": {"+1": 3, "laugh": 0}
})";

// The first asset's size is the largest unsigned 64-bit value, and the second asset is a
// three-element array, so one answer covers the full size range and positional assets inside an
// object. The negative count and the float in other keys do no harm because those keys are never
// read.
TEST(DecodeRelease, TheUsualAnswerGivesOnlyTheFieldsTheLauncherReads) {
  const auto release = decode_release(usual_answer);
  ASSERT_TRUE(release) << release.error();
  // Fields run tag, notes, publish time, assets. The notes hold the escape for U+01A1 as its two
  // UTF-8 bytes, with the carriage return, line feeds and quotes unescaped, so decoding writes
  // JSON escapes out as raw UTF-8.
  const GitHubRelease expected{
      "v0.2.4",
      "## Zelto 0.2.4\r\n- Nhanh h\xC6\xA1n\n- \"quoted\"",
      "2026-11-28T07:30:00Z",
      {{"zelto-windows-x64.zip", 18446744073709551615ull,
        "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/"
        "zelto-windows-x64.zip"},
       {"sha256sums.txt", 0, "https://example.test/sha256sums.txt"}}};
  EXPECT_EQ(release.value(), expected);
}

// Only tag_name is required. Absent notes and publish time become empty strings, and absent assets
// become an empty list. The array form may stop early, so ["v1", "notes"] leaves the publish time
// empty.
TEST(DecodeRelease, MissingOptionalFieldsTakeEmptyValues) {
  struct Case {
    std::string json;
    GitHubRelease expected;
  };
  // The last case shows that key matching is case-sensitive: TAG_NAME and Tag_Name are unknown
  // keys, skipped even with a number value, so only "v1" lands.
  const Case cases[] = {
      {R"({"tag_name": "v1"})", {"v1", "", "", {}}},
      {R"({"assets": [], "tag_name": "v1", "body": ""})", {"v1", "", "", {}}},
      {R"(["v1"])", {"v1", "", "", {}}},
      {R"(["v1", "notes"])", {"v1", "notes", "", {}}},
      {R"(["v1", "notes", "today", [{"name": "a", "size": 0, "browser_download_url": "u"}]])",
       {"v1", "notes", "today", {{"a", 0, "u"}}}},
      {R"({"tag_name": "v1", "assets": [["a", 7, "u"], ["b", 8, "w"]]})",
       {"v1", "", "", {{"a", 7, "u"}, {"b", 8, "w"}}}},
      {" \r\n\t{\"tag_name\": \"v\\u0031\"}\t\r\n ", {"v1", "", "", {}}},
      {R"({"tag\u005fname": "v1"})", {"v1", "", "", {}}},  // keys compare after their escapes
      {R"({"TAG_NAME": 1, "tag_name": "v1", "Tag_Name": "v9"})", {"v1", "", "", {}}},
  };
  // ASSERT ends the whole test at the first case that fails to decode, because the next line would
  // read its value.
  for (const auto& c : cases) {
    const auto release = decode_release(c.json);
    ASSERT_TRUE(release) << c.json << ": " << release.error();
    EXPECT_EQ(release.value(), c.expected) << c.json;
  }
}

// Error texts are compared whole. A missing or duplicate key is named in backticks, and a short
// array reports its length against the struct's element count, so [] gives length 0 against 4.
TEST(DecodeRelease, FailuresNameTheirCause) {
  struct Case {
    std::string json;
    std::string error;
  };
  const Case cases[] = {
      {R"({"Tag_Name": "v1"})", "missing field `tag_name`"},
      {R"({"tag_name": "v1", "assets": [{"size": 1, "browser_download_url": "u"}]})",
       "missing field `name`"},
      {R"({"tag_name": "v1", "assets": [{"name": "a", "browser_download_url": "u"}]})",
       "missing field `size`"},
      {R"({"tag_name": "v1", "assets": [{"name": "a", "size": 1}]})",
       "missing field `browser_download_url`"},
      {R"({"tag_name": "v1", "assets": [], "assets": []})", "duplicate field `assets`"},
      {R"({"tag_name": "v1", "tag_name": "v1"})", "duplicate field `tag_name`"},
      {R"({"tag_name": "v1", "assets": [{"name": "a", "name": "a", "size": 1}]})",
       "duplicate field `name`"},
      {"[]", "invalid length 0, expected struct GitHubRelease with 4 elements"},
      {R"({"tag_name": "v1", "assets": [["a", 1]]})",
       "invalid length 2, expected struct GitHubAsset with 3 elements"},
      {R"({"tag_name": "v1", "assets": [[]]})",
       "invalid length 0, expected struct GitHubAsset with 3 elements"},
  };
  for (const auto& c : cases) {
    const auto release = decode_release(c.json);
    ASSERT_FALSE(release) << c.json;
    EXPECT_EQ(release.error(), c.error) << c.json;
  }
}

// Only failure is checked here. A null text field fails rather than counting as absent. A size
// must be a plain non-negative integer that fits in 64 bits, so 1.0, 1e3, -0 and 2^64 all fail. An
// asset given as a bare string or null fails too.
TEST(DecodeRelease, WrongKindsFail) {
  const std::string cases[] = {
      // where a record is expected
      R"("v1")",
      "null",
      "12",
      R"({"tag_name": "v1", "assets": ["a"]})",
      R"({"tag_name": "v1", "assets": [null]})",
      // text fields: null is not a missing key
      R"({"tag_name": "v1", "body": null})",
      R"({"tag_name": null})",
      R"({"tag_name": 1})",
      R"({"tag_name": "v1", "published_at": false})",
      R"({"tag_name": ["v1"]})",
      R"({"tag_name": "v1", "body": {"text": "x"}})",
      R"([1])",
      // assets must be a list
      R"({"tag_name": "v1", "assets": null})",
      R"({"tag_name": "v1", "assets": {}})",
      R"(["v1", "", "", "assets"])",
      // size: a whole unsigned 64-bit number only
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": 1.0, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": -1, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": -0, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": 1e3, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": "12", "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": null, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": "a", "size": 18446744073709551616, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [{"name": 5, "size": 1, "browser_download_url": "u"}]})",
      R"({"tag_name": "v1", "assets": [["a", "1", "u"]]})",
  };
  for (const auto& json : cases) {
    EXPECT_FALSE(decode_release(json)) << json;
  }
}

// The input must hold exactly one value with only JSON whitespace around it. Trailing text, a
// trailing comma, a byte order mark and bytes that are not UTF-8 all fail.
TEST(DecodeRelease, TextThatIsNotExactlyOneValueFails) {
  const std::string cases[] = {
      "",
      " \n\t ",
      R"({"tag_name": "v1"} x)",
      R"({"tag_name": "v1"}{})",
      R"({"tag_name": "v1"},)",
      R"(["v1", "", "", [], "extra"])",
      R"({"tag_name": "v1", "assets": [["a", 1, "u", "extra"]]})",
      R"({"tag_name": "v1",})",
      R"({"tag_name": "v1", "x": [1, 2,]})",  // skipped values must still be well-formed
      R"({"tag_name": "v1", "x": tru})",
      R"({"tag_name": "v1")",
      "\xEF\xBB\xBF{\"tag_name\": \"v1\"}",  // a byte order mark is no whitespace
      "{\"tag_name\": \"v1\xFF\"}",          // not UTF-8
      // The JSON reader stops at a NUL byte; what follows must not go unseen.
      "{\"tag_name\": \"v1\"}\0anything"s,
      "{\"tag_name\": \"v1\"}\0"s,
      "{\"tag_name\": \"v1\"} \0 "s,
  };
  // The cases built with the s suffix keep the NUL and the bytes after it in the string's size, so
  // decode_release has to look at the whole length.
  for (const auto& json : cases) {
    EXPECT_FALSE(decode_release(json)) << json;
  }
}

}  // namespace
}  // namespace zelto
