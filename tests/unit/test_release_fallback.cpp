/*
 * Tests the fallback from the release API to a release record file. fetch_latest_release runs the
 * API query through an injected HttpClient and reads the status curl appends on the last line.
 * Only on 403, 429 or a 5xx status does it make a second request with record_curl_arguments,
 * taking a decoded record as the answer. Any other status, a failed transfer or a missing status
 * ends the query, with a release only when the API itself answered 200 with a decodable body. The
 * record asset is never chosen as a package or digest list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "release/record_fallback.hpp"
#include "release/release_query.hpp"
#include "release/release_service.hpp"
#include "update/fetch/package_choice.hpp"

namespace zelto {
namespace {

TEST(FallsBackToRecord, RefusalsAndServerErrorsDoAndEveryOtherStatusDoesNot) {
  // Only an exact three-character status falls back: 403, 429, or 5 followed by two digits.
  const char* const falling_back[] = {"403", "429", "500", "502", "503", "504", "599"};
  for (const char* status : falling_back) EXPECT_TRUE(falls_back_to_record(status)) << status;

  // Everything else stays with the API's answer, including extra or missing digits, signs, blanks
  // and non-digits.
  const char* const staying[] = {
      "200", "201", "204",  // an answer
      "404",                // no release published
      "301", "302", "304",  // redirects end where they lead; a 304 is never asked for
      "400", "401", "410", "422",  "428",  "430", "499",
      "000",  // curl's code when no answer came
      "",    "5",   "50",  "5000", "4030", "5x3", "5 3", "-503", "+503", "403 ",
  };
  for (const char* status : staying) EXPECT_FALSE(falls_back_to_record(status)) << status;
}

TEST(RecordCurlArguments, AskTheWebHostForTheRecordLikeTheQueryButWithoutTheApiMediaType) {
  // Redirects are followed only to https, with 2 seconds to connect and 4 for the whole transfer.
  // -w puts the HTTP status on a new line after the body, which is where the status is read from.
  const std::vector<std::string> expected = {
      "-sS",
      "-L",
      "--proto-redir",
      "=https",
      "--connect-timeout",
      "2",
      "--max-time",
      "4",
      "-H",
      "User-Agent: Zelto-Launcher",
      "-w",
      "\n%{http_code}",
      "https://github.com/pellam27/Zelto-Releases/releases/latest/download/zelto-release.json",
  };
  EXPECT_EQ(record_curl_arguments(), expected);
}

// A valid release with one Windows zip asset, used as the body of either answer.
const std::string release_v024 =
    R"({"tag_name": "v0.2.4", "body": "- Nhanh hơn", "published_at": "2026-11-28T07:30:00Z",)"
    R"( "assets": [{"name": "zelto-windows-x64.zip", "size": 12, "browser_download_url":)"
    R"( "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/z.zip"}]})";
// A refusal body that does not decode as a release, so in fallback rows a release can come only
// from the record.
const std::string rate_limited =
    R"({"message": "API rate limit exceeded for 203.0.113.7.", "documentation_url": "x"})";

// Which requests one query makes, and what it gives, for each pair of answers.
TEST(FetchLatestRelease, AsksForTheRecordOnlyAfterARefusalOrServerErrorAndTakesItAsTheAnswer) {
  struct Case {
    const char* what;
    std::optional<std::string> api;     // the client's output; absent: a failed transfer
    std::optional<std::string> record;  // only read when asked for
    bool asks_for_record;
    bool gives_release;
  };
  // An empty optional stands for a transfer that failed.
  const std::optional<std::string> failed;
  // Blanks around the status are ignored, so a 403 line with a leading space and a trailing
  // carriage return still counts as 403. A body that does not decode after a 200 does not lead to
  // the record.
  const Case cases[] = {
      {"API answers", release_v024 + "\n200", failed, false, true},
      {"API answers with a body that does not decode", "{\"body\": \"x\"}\n200",
       release_v024 + "\n200", false, false},
      {"API: no release", "{\"message\": \"Not Found\"}\n404", release_v024 + "\n200", false,
       false},
      {"API out of reach", failed, release_v024 + "\n200", false, false},
      {"API output without a status", release_v024, release_v024 + "\n200", false, false},
      {"API: request limit, record answers", rate_limited + "\n403", release_v024 + "\n200", true,
       true},
      {"API: status with blanks around it", rate_limited + "\n 403\r", release_v024 + "\n200", true,
       true},
      {"API: secondary limit, record answers", rate_limited + "\n429", release_v024 + "\n200", true,
       true},
      {"API: server error, record answers", "<html>Unicorn!</html>\n503", release_v024 + "\n200",
       true, true},
      {"API: request limit, no record published", rate_limited + "\n403", "Not Found\n404", true,
       false},
      {"API: server error, record refused too", "\n500", rate_limited + "\n403", true, false},
      {"API: request limit, record out of reach", rate_limited + "\n403", failed, true, false},
      {"API: request limit, record does not decode", rate_limited + "\n403",
       "{\"tag_name\": \"v0.2.4\", \"body\": null}\n200", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::string>> asked;
    // The fake client keeps every argument list. It answers the first call with the API output and
    // any later call with the record output, so the list shows exactly which requests were made.
    const HttpClient client = [&](const std::vector<std::string>& args) {
      asked.push_back(args);
      return asked.size() == 1 ? c.api : c.record;
    };
    const auto release = fetch_latest_release(client);

    // The API query is expected first in every row; the record request follows only in rows that
    // fall back.
    std::vector<std::vector<std::string>> expected = {curl_arguments()};
    if (c.asks_for_record) expected.push_back(record_curl_arguments());
    EXPECT_EQ(asked, expected);
    ASSERT_EQ(release.has_value(), c.gives_release);
    if (release) {
      EXPECT_EQ(release->tag_name, "v0.2.4");
    }
  }
}

TEST(ReleaseRecordAsset, IsNeverChosenAsThePackageOrTheDigestList) {
  const auto asset = [](std::string name) {
    return GitHubAsset{name, 900, "https://github.com/pellam27/Zelto-Releases/download/" + name};
  };
  // The record asset alone yields neither choice, and beside it the zip and the digest list are
  // still chosen.
  const GitHubAsset record = asset(std::string(release_service::record_name));
  EXPECT_EQ(choose_package_asset({record}), std::nullopt);
  EXPECT_EQ(find_digest_asset({record}), std::nullopt);
  const std::vector<GitHubAsset> release = {record, asset("zelto-windows-x64.zip"),
                                            asset("SHA256SUMS.txt")};
  EXPECT_EQ(choose_package_asset(release), release[1]);
  EXPECT_EQ(find_digest_asset(release), release[2]);
}

}  // namespace
}  // namespace zelto
