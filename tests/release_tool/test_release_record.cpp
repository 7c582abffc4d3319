/*
 * Tests release_record, which copies a GitHubRelease while dropping the asset that is the record
 * itself. It also tests release_record_json, which writes a release in the same JSON layout that
 * decode_release reads. The round trip requires the written JSON to decode to an equal value,
 * through escapes, non-ASCII text, empty fields and extreme sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/github_release.hpp"
#include "release_record.hpp"

namespace zelto::release_tool {
namespace {

// The download URL ends in the asset's name, and size defaults to 1, so equality compares name,
// size and URL together.
GitHubAsset asset(const std::string& name, std::uint64_t size = 1) {
  return {name, size,
          "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/" + name};
}

// Only names equal to zelto-release.json, compared without case, are dropped. The signature file
// and names that merely contain that name stay, and the kept assets keep their order.
TEST(ReleaseRecord, KeepsEveryAssetButTheRecordItselfInTheAnswersOrder) {
  const GitHubRelease answer{
      "v0.2.4",
      "- Nhanh hơn",
      "2026-11-28T07:30:00Z",
      {asset("SHA256SUMS.txt"), asset("zelto-release.json"), asset("zelto-windows-x64.zip"),
       asset("Zelto-Release.JSON"), asset("zelto-release.json.minisig"),
       asset("old-zelto-release.json")}};
  const GitHubRelease record = release_record(answer);
  EXPECT_EQ(record.tag_name, answer.tag_name);
  EXPECT_EQ(record.body, answer.body);
  EXPECT_EQ(record.published_at, answer.published_at);
  EXPECT_EQ(record.assets,
            (std::vector<GitHubAsset>{asset("SHA256SUMS.txt"), asset("zelto-windows-x64.zip"),
                                      asset("zelto-release.json.minisig"),
                                      asset("old-zelto-release.json")}));
}

TEST(ReleaseRecord, IsWrittenInTheAnswersFormAndDecodesBackAsItWas) {
  const GitHubRelease small{"v0.2.4", "a", "", {asset("z.zip", 12)}};
  // The layout is fixed: two-space indentation, fields in the answer's order, size as a bare
  // number and a final line feed.
  EXPECT_EQ(release_record_json(small),
            "{\n"
            "  \"tag_name\": \"v0.2.4\",\n"
            "  \"body\": \"a\",\n"
            "  \"published_at\": \"\",\n"
            "  \"assets\": [\n"
            "    {\n"
            "      \"name\": \"z.zip\",\n"
            "      \"size\": 12,\n"
            "      \"browser_download_url\": "
            "\"https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/z.zip\"\n"
            "    }\n"
            "  ]\n"
            "}\n");

  // The cases are a release with no assets and empty text, a body with CR, quotes, a tab, a
  // backslash, an emoji and control byte 0x01 that must be escaped, and sizes at the largest
  // uint64 value and at zero.
  const GitHubRelease records[] = {
      small,
      {"v1.0.0", "", "", {}},
      {"v0.2.4",
       "### Có gì mới\r\n- \"Nhanh\" hơn\t\\ 🚀\n- \x01 điều khiển\n",
       "2026-11-28T07:30:00Z",
       {asset("zelto windows ✓.zip", 18446744073709551615ull), asset("SHA256SUMS", 0)}},
  };
  for (const GitHubRelease& record : records) {
    const auto decoded = decode_release(release_record_json(record));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), record);
  }
}

}  // namespace
}  // namespace zelto::release_tool
