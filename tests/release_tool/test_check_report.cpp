/*
 * Tests make_check_report, which judges a decoded release as the launcher would. It chooses a
 * package and a digest list among the https assets and compares the tag with the installed
 * version. It prepares the button label, size, date and notes, and, given a local package,
 * compares its digest with the list. Verdicts map to exit codes 0 installs, 1 refused and 2
 * unreadable. release_with builds releases over fixed notes and publish time, check passes one in
 * as already decoded, and report_text and report_json render the same report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check_report.hpp"
#include "report_format.hpp"

namespace zelto::release_tool {
namespace {

const std::string zip_url = "https://github.com/o/r/releases/download/v0.2.4/zelto-windows-x64.zip";
const std::string sums_url = "https://github.com/o/r/releases/download/v0.2.4/SHA256SUMS.txt";

GitHubRelease release_with(std::vector<GitHubAsset> assets, std::string tag = "v0.2.4") {
  return {std::move(tag),
          "## Zelto v0.2.4\r\n### What's new\r\n- Faster start\r\n### Downloads\r\n"
          "- zelto-windows-x64.zip\r\n",
          "2026-11-28T07:30:00Z", std::move(assets)};
}

// 12582912 bytes is 12 × 1048576, which shows as 12.0 megabytes.
const GitHubAsset package{"zelto-windows-x64.zip", 12582912, zip_url};
const GitHubAsset sums{"SHA256SUMS.txt", 90, sums_url};

// With default options the installed version compared against is 0.2.3, as the text report test
// shows.
CheckReport check(const GitHubRelease& release, CheckOptions options = {}) {
  return make_check_report("release.json", Result<GitHubRelease>::ok(release), options);
}

TEST(CheckReport, AnInstallableReleaseIsReportedAsTheWindowShowsIt) {
  const CheckReport report = check(release_with({package, sums}));
  EXPECT_EQ(report.verdict, Verdict::installs);
  EXPECT_EQ(exit_code(report.verdict), 0);
  EXPECT_TRUE(report.newer);
  EXPECT_EQ(report.shown_version, "v0.2.4");
  // The leading v is dropped only in the recorded version; the shown one and the label keep it.
  EXPECT_EQ(report.recorded_version, "0.2.4");
  // Two blanks separate the word from the tag.
  EXPECT_EQ(report.update_label, "Update  v0.2.4");
  ASSERT_TRUE(report.package);
  EXPECT_EQ(report.package->stored_name, "zelto-windows-x64.zip");
  EXPECT_EQ(report.package->megabytes, "12.0");
  ASSERT_TRUE(report.digest_list);
  EXPECT_EQ(report.digest_list->asset, sums);
  EXPECT_EQ(report.date_text, "28/11/2026");
  // From the CRLF body only What's new and its item remain, as bullets: the top heading and the
  // Downloads section are left out.
  EXPECT_EQ(report.notes, (std::vector<std::string>{"• What's new", "• Faster start"}));
  EXPECT_TRUE(report.problems.empty());
  EXPECT_TRUE(report.warnings.empty());
}

TEST(CheckReport, TellsWhyTheLauncherWouldNotInstall) {
  struct Case {
    const char* why;
    GitHubRelease release;
    std::string installed;
    std::string problem_part;
  };
  // Each case has exactly one problem. The newer check is tried both ways: tag v0.2.3 equals
  // installed 0.2.3, tag 0.2.4 is older than v1.0, and latest reads as 0.0.0. A name fitting both
  // the package form and sha256 is taken as both, which also refuses.
  const Case cases[] = {
      {"no digest list", release_with({package}), "0.2.3", "no digest list"},
      {"no package", release_with({sums, {"zelto-linux-x64.tar.gz", 1, zip_url}}), "0.2.3",
       "no package"},
      {"the tag is the installed version", release_with({package, sums}, "v0.2.3"), "0.2.3",
       "is not newer than the installed version \"0.2.3\""},
      {"the tag is older", release_with({package, sums}, "0.2.4"), "v1.0", "is not newer"},
      {"the tag cannot be read", release_with({package, sums}, "latest"), "0.2.3",
       "reads as version 0.0.0"},
      {"the package doubles as the digest list",
       release_with({{"zelto-windows-sha256.zip", 1, zip_url}, sums}), "0.2.3",
       "also takes it as the digest list"},
  };
  for (const Case& c : cases) {
    CheckOptions options;
    options.installed_version = c.installed;
    const CheckReport report = check(c.release, options);
    EXPECT_EQ(report.verdict, Verdict::refused) << c.why;
    EXPECT_EQ(exit_code(report.verdict), 1) << c.why;
    ASSERT_EQ(report.problems.size(), 1u) << c.why;
    EXPECT_NE(report.problems[0].find(c.problem_part), std::string::npos)
        << c.why << ": " << report.problems[0];
  }
}

TEST(CheckReport, ListsTheAssetsTheLauncherSkipsBeforeChoosing) {
  const GitHubRelease release = release_with({
      {"zelto-windows-x64.zip", 10, "http://downloads.example/zelto-windows-x64.zip"},
      {"SHA256SUMS.txt", 1, "HTTPS://downloads.example/SHA256SUMS.txt"},
      {"sha256/..", 1, sums_url},
      {"dist/zelto-win64.zip", 1048576, zip_url},
  });
  const CheckReport report = check(release);
  // Three are skipped, in asset order: plain http, an upper-case HTTPS scheme that still counts as
  // not https, and a name ending in .. that gives no usable file name.
  ASSERT_EQ(report.skipped.size(), 3u);
  EXPECT_EQ(report.skipped[0].reason, SkippedAsset::Reason::not_https);
  EXPECT_EQ(report.skipped[1].reason, SkippedAsset::Reason::not_https);
  EXPECT_EQ(report.skipped[2].reason, SkippedAsset::Reason::unusable_name);
  ASSERT_TRUE(report.package);
  EXPECT_EQ(report.package->asset.name, "dist/zelto-win64.zip");
  // Only the part after the last slash is kept as the stored name.
  EXPECT_EQ(report.package->stored_name, "zelto-win64.zip");
  // 1048576 bytes shows as 1.0.
  EXPECT_EQ(report.package->megabytes, "1.0");
  EXPECT_FALSE(report.digest_list);
  // Refused because no digest list is left among the remaining assets.
  EXPECT_EQ(report.verdict, Verdict::refused);
}

TEST(CheckReport, AProgramFilePackageInstallsWithAWarning) {
  // A program file instead of a zip still installs, under the name zelto.exe, with one warning.
  const CheckReport report = check(release_with({{"Zelto-Setup.EXE", 5, zip_url}, sums}));
  EXPECT_EQ(report.verdict, Verdict::installs);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("installs it as zelto.exe"), std::string::npos);
}

// With only a Downloads section and no publish time there is no date text. The notes fall back to
// three built-in lines, the first naming the tag exactly as given.
TEST(CheckReport, EmptyNotesAndNoDateShowTheBuiltInText) {
  GitHubRelease release = release_with({package, sums}, "V0.3.0");
  release.body = "### Downloads\n- zelto-windows-x64.zip\n";
  release.published_at.clear();
  const CheckReport report = check(release);
  EXPECT_FALSE(report.date_text);
  ASSERT_EQ(report.notes.size(), 3u);
  EXPECT_EQ(report.notes[0],
            "• Phiên bản V0.3.0 tối ưu hiệu năng xử lý, bộ nhớ đệm và độ ổn định.");
}

TEST(CheckReport, ComparesALocalPackageWithTheDigestList) {
  const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* why;
    LocalPackage local;
    IntegrityOutcome outcome;
    Verdict verdict;
  };
  // LocalPackage holds the path, the package digest or why it could not be read, then the list
  // text or why it could not be had. Upper-case list digests still match, and a list naming only
  // other digests is a mismatch. A list that is not UTF-8, a list not had, or an unreadable
  // package leaves the outcome unchecked; only passed installs.
  const Case cases[] = {
      {"listed in upper case",
       {"p.zip", digest, "", upper + "  zelto-windows-x64.zip\n", ""},
       IntegrityOutcome::passed,
       Verdict::installs},
      {"only other digests",
       {"p.zip", digest, "", std::string(64, 'a') + "  other.zip\n", ""},
       IntegrityOutcome::mismatch,
       Verdict::refused},
      {"list not UTF-8",
       {"p.zip", digest, "", digest + "\xFF\n", ""},
       IntegrityOutcome::unchecked,
       Verdict::refused},
      {"list not had",
       {"p.zip", digest, "", std::nullopt, "404"},
       IntegrityOutcome::unchecked,
       Verdict::refused},
      {"package unreadable",
       {"p.zip", std::nullopt, "No such file", digest, ""},
       IntegrityOutcome::unchecked,
       Verdict::refused},
  };
  for (const Case& c : cases) {
    CheckOptions options;
    options.package = c.local;
    const CheckReport report = check(release_with({package, sums}), options);
    ASSERT_TRUE(report.local_package) << c.why;
    EXPECT_EQ(report.local_package->outcome, c.outcome) << c.why;
    EXPECT_EQ(report.verdict, c.verdict) << c.why;
  }
}

TEST(CheckReport, WithKeysTheListMustGiveTheDigestForThePackagesName) {
  const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  struct Case {
    const char* why;
    std::string list;
    IntegrityOutcome with_keys;
    IntegrityOutcome without_keys;
  };
  // Without signing, the digest may be on any line. Once signing is set, even to an empty
  // SignatureInput, it must sit on the line naming the package; otherwise the outcome is a
  // mismatch, with a problem naming that line. A leading * before the name is accepted.
  const Case cases[] = {
      {"on the package's line", digest + " *zelto-windows-x64.zip\n", IntegrityOutcome::passed,
       IntegrityOutcome::passed},
      {"only under another name", digest + "  zelto-linux-x64.tar.gz\n", IntegrityOutcome::mismatch,
       IntegrityOutcome::passed},
  };
  for (const Case& c : cases) {
    CheckOptions options;
    options.package = LocalPackage{"p.zip", digest, "", c.list, ""};
    EXPECT_EQ(check(release_with({package, sums}), options).local_package->outcome, c.without_keys)
        << c.why;
    options.signing = SignatureInput{};
    const CheckReport report = check(release_with({package, sums}), options);
    EXPECT_EQ(report.local_package->outcome, c.with_keys) << c.why;
    const bool named_problem =
        std::any_of(report.problems.begin(), report.problems.end(), [](const std::string& p) {
          return p.find("on a line naming \"zelto-windows-x64.zip\"") != std::string::npos;
        });
    EXPECT_EQ(named_problem, c.with_keys == IntegrityOutcome::mismatch) << c.why;
  }
}

TEST(CheckReport, ADecodingFailureCarriesTheLaunchersOwnDescription) {
  const CheckReport report =
      make_check_report("r.json", decode_release(R"({"body": "x"})"), CheckOptions{});
  EXPECT_EQ(report.verdict, Verdict::unreadable);
  EXPECT_EQ(exit_code(report.verdict), 2);
  EXPECT_EQ(report.decode_error, "missing field `tag_name`");
  EXPECT_NE(report_text(report).find("decoded: no: missing field `tag_name`"), std::string::npos);
  const auto json = nlohmann::json::parse(report_json(report));
  EXPECT_EQ(json["decoded"], false);
  EXPECT_EQ(json["error"], "missing field `tag_name`");
  EXPECT_EQ(json["exit_code"], 2);
}

TEST(CheckReportFormat, TextAndJsonHoldTheSameFacts) {
  CheckOptions options;
  options.package = LocalPackage{"dist/p.zip", std::string(64, 'b'), "", std::nullopt, "none"};
  // Refused for lack of a digest list: the http copy is skipped and the https package is chosen.
  // The local package's list cannot be had, so it is not compared.
  const CheckReport report = check(
      release_with({{"zelto-windows-x64.zip", 10, "http://x/zelto-windows-x64.zip"}, package}),
      options);
  const std::string text = report_text(report);
  for (const char* line :
       {"tag: v0.2.4 (shown as v0.2.4, recorded as 0.2.4)\n", "newer than installed 0.2.3: yes\n",
        "update button: Update  v0.2.4\n", "  size: 12582912 bytes (12.0 MB)\n",
        "digest list: none (the update will be refused)\n",
        "skipped (not https): zelto-windows-x64.zip http://x/zelto-windows-x64.zip\n",
        "date: 28/11/2026\n", "notes:\n  • What's new\n  • Faster start\n",
        "  in the digest list: not compared (the digest list cannot be had: ",
        "problem: no digest list",
        "verdict: the launcher would NOT install "
        "this release (exit code 1)\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  const auto json = nlohmann::json::parse(report_json(report));
  EXPECT_EQ(json["verdict"], "refused");
  EXPECT_EQ(json["exit_code"], 1);
  EXPECT_EQ(json["newer"], true);
  EXPECT_EQ(json["package"]["stored_name"], "zelto-windows-x64.zip");
  EXPECT_EQ(json["package"]["megabytes"], "12.0");
  // An absent digest list is null in JSON, not an empty object.
  EXPECT_TRUE(json["digest_list"].is_null());
  EXPECT_EQ(json["skipped_assets"][0]["reason"], "not_https");
  EXPECT_EQ(json["date"], "28/11/2026");
  EXPECT_EQ(json["notes"][1], "• Faster start");
  EXPECT_EQ(json["local_package"]["digest_list"], "not_compared");
  EXPECT_EQ(json["problems"].size(), report.problems.size());
}

}  // namespace
}  // namespace zelto::release_tool
