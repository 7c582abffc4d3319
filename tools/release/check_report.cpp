/*
 * Works out what the launcher would do with a decoded release answer and gathers it into a
 * `CheckReport`. A failed decode goes straight to an unreadable report. Otherwise it fills the
 * version fields, the window's texts and the chosen and skipped assets, using the launcher's own
 * choosers. It then collects problems and warnings, adding the local package comparison and the
 * signature check only when the options carry them. The verdict is `installs` exactly when no
 * problem was recorded, and `exit_code` maps verdicts to 0, 1 or 2.
 */
#include "check_report.hpp"

#include <utility>

#include "common/text.hpp"
#include "startup/version.hpp"
#include "ui/release_notes.hpp"
#include "ui/screen_model.hpp"
#include "update/fetch/asset_file_name.hpp"
#include "update/fetch/package_choice.hpp"
#include "update/fetch/size_text.hpp"

namespace zelto::release_tool {
namespace {

// Every '\n' ends a line and the rest after the last one is always pushed. So "a\nb" gives {"a",
// "b"}, "a\n" gives {"a", ""}, and "" gives {""}; passing npos as the length takes the remainder.
std::vector<std::string> split_at_line_feeds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// `stored_name` is empty when `asset_file_name` yields nothing; `megabytes` is the size in the
// progress message's form.
ChosenAsset chosen(const GitHubAsset& asset) {
  // The launcher never chooses an asset without a stored name.
  return {asset, asset_file_name(asset.name).value_or(""), megabytes_text(asset.size)};
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// `package_name`: the name the list must give the digest for, as a launcher
// built with keys reads it; absent for one without keys.
PackageDigestCheck compare_local_package(const LocalPackage& local,
                                         std::optional<std::string_view> package_name) {
  // Starts as not_made with no detail. The detail is filled only for the unreadable package, the
  // missing list or a list the comparison cannot read; passed and mismatch leave it empty.
  PackageDigestCheck check{local.path, local.digest, IntegrityOutcome::not_made, {}};
  if (!local.digest) {
    check.detail = "the package cannot be read: " + local.read_error;
  } else if (!local.digest_list) {
    check.detail = "the digest list cannot be had: " + local.list_error;
  } else {
    // `package_name` is set only for a launcher built with keys, which needs the digest on a line
    // naming that package.
    check.outcome = compare_with_digest_list(*local.digest_list, *local.digest, package_name);
    if (check.outcome == IntegrityOutcome::not_made) {
      check.detail = "the digest list is not UTF-8 text, so the launcher cannot read it";
    }
  }
  return check;
}

// The signature asset is looked up only when a digest list was chosen, since it is found from that
// list's asset. The problem comes from the first missing input, list then signature, or else from
// `check_signature`, which alone fills `key_id` and `tag_bound`.
SignatureReport check_release_signature(const GitHubRelease& release,
                                        const std::optional<ChosenAsset>& digest_list,
                                        const SignatureInput& input) {
  SignatureReport report;
  if (digest_list) {
    if (const auto asset = find_signature_asset(release.assets, digest_list->asset)) {
      report.asset = chosen(*asset);
    }
  }
  std::optional<std::string> problem;
  if (!input.digest_list) {
    problem = "the digest list cannot be had: " + input.list_error;
  } else if (!input.signature) {
    problem = "the signature cannot be had: " + input.signature_error;
  } else {
    const SignatureCheck check =
        check_signature(*input.digest_list, *input.signature, input.keys, release.tag_name);
    report.key_id = check.key_id;
    report.tag_bound = check.tag_bound;
    problem = check.problem;
  }
  // A missing asset takes precedence over any check result: even a signature that verifies from a
  // local copy still reports the no-signature refusal.
  if (!report.asset) {
    // Refused before anything is downloaded, whatever a local copy holds.
    report.problem =
        "no signature: no https asset is named like the digest list plus \".minisig\", and a "
        "launcher built with keys refuses the release (\"Bản cập nhật chưa được ký số, không thể "
        "cài đặt.\")";
  } else if (problem) {
    report.problem = "the signature does not hold (" + *problem +
                     "), and a launcher built with these keys refuses the release (\"Chữ ký số "
                     "của bản cập nhật không hợp lệ.\")";
  }
  return report;
}

}  // namespace

// `unreadable`, and any value outside the enum, falls through to 2.
int exit_code(Verdict verdict) {
  switch (verdict) {
    case Verdict::installs:
      return 0;
    case Verdict::refused:
      return 1;
    case Verdict::unreadable:
      break;
  }
  return 2;
}

CheckReport make_unreadable_report(std::string source, std::string error) {
  CheckReport report;
  report.source = std::move(source);
  report.verdict = Verdict::unreadable;
  report.decode_error = std::move(error);
  return report;
}

CheckReport make_check_report(std::string source, const Result<GitHubRelease>& decoded,
                              const CheckOptions& options) {
  if (!decoded) return make_unreadable_report(std::move(source), decoded.error());
  const GitHubRelease& release = decoded.value();

  CheckReport report;
  report.source = std::move(source);
  report.release = release;
  report.installed_version = options.installed_version;
  // Both sides go through `parse_version`, so the comparison is the one the launcher makes between
  // parsed versions.
  report.newer =
      is_newer(parse_version(release.tag_name), parse_version(options.installed_version));
  report.shown_version = new_version_text(release);
  report.recorded_version = bare_version(release.tag_name);
  // The label comes from the launcher's own button row for this release, so it matches the
  // window's text.
  report.update_label = button_row(true, release, false).update_label;

  // Each asset is recorded under at most one reason: not_https is tested first, so an http asset
  // with a bad name counts only as not_https.
  for (const GitHubAsset& asset : release.assets) {
    if (!served_over_https(asset)) {
      report.skipped.push_back({asset, SkippedAsset::Reason::not_https});
    } else if (!asset_file_name(asset.name)) {
      report.skipped.push_back({asset, SkippedAsset::Reason::unusable_name});
    }
  }
  if (const auto package = choose_package_asset(release.assets)) report.package = chosen(*package);
  if (const auto list = find_digest_asset(release.assets)) report.digest_list = chosen(*list);

  // An empty `published_at` leaves `date_text` absent, and the window shows no date.
  if (!release.published_at.empty()) report.date_text = release_date_text(release.published_at);
  report.notes = split_at_line_feeds(notes_text(release));

  if (!report.newer) {
    // A tag that parses to the default version gets its own message, since it can never be newer
    // whatever is installed.
    if (parse_version(release.tag_name) == ReleaseVersion{}) {
      report.problems.push_back("the tag " + quoted(release.tag_name) +
                                " reads as version 0.0.0, which is never newer: the launcher "
                                "will not offer this release");
    } else {
      report.problems.push_back(
          "the tag " + quoted(release.tag_name) + " is not newer than the installed version " +
          quoted(options.installed_version) + ": the launcher will not offer this release");
    }
  }
  if (!report.package) {
    report.problems.push_back(
        "no package: no https asset is a Windows .zip (a name holding \"windows\" or \"win64\" "
        "and ending in \".zip\") or a program ending in \".exe\"");
  }
  if (!report.digest_list) {
    report.problems.push_back(
        "no digest list: no https asset has \"sha256\" in its name, and the launcher refuses to "
        "install a package it cannot verify");
  }
  // One asset chosen as both package and list cannot work, because the list would have to contain
  // its own digest.
  if (report.package && report.digest_list && report.package->asset == report.digest_list->asset) {
    report.problems.push_back("the package " + quoted(report.package->asset.name) +
                              " has \"sha256\" in its name, so the launcher also takes it as the "
                              "digest list, and the package's digest cannot stand in it");
  }
  // A chosen package ends in ".zip" (a Windows archive) or else in ".exe".
  if (report.package && text::ends_with(text::ascii_lower(report.package->asset.name), ".exe")) {
    report.warnings.push_back("the package " + quoted(report.package->asset.name) +
                              " is a program file, not a Windows .zip: the launcher installs it as "
                              "zelto.exe, and no zelto-cli.exe or zelto-launcher.exe with it");
  }

  if (options.package) {
    std::optional<std::string_view> named;
    // Without signing keys, or without a chosen package, the comparison names no package.
    if (options.signing && report.package) named = report.package->asset.name;
    report.local_package = compare_local_package(*options.package, named);
    const PackageDigestCheck& local = *report.local_package;
    if (local.outcome == IntegrityOutcome::mismatch) {
      // `where` is empty for the name-free comparison, so the message names a line only when one
      // was required.
      const std::string where =
          named ? " on a line naming " + quoted(std::string(*named)) : std::string();
      report.problems.push_back("the digest list does not hold the digest of " +
                                quoted(local.path) + where +
                                ": the launcher would refuse the download");
    } else if (local.outcome == IntegrityOutcome::not_made) {
      report.problems.push_back("the digest of " + quoted(local.path) +
                                " could not be compared: " + local.detail);
    }
  }

  if (options.signing) {
    // `report.digest_list` may be absent; `check_release_signature` then reports no signature
    // asset.
    report.signature = check_release_signature(release, report.digest_list, *options.signing);
    if (report.signature->problem) report.problems.push_back(*report.signature->problem);
  }

  // Warnings never affect the verdict; any single problem makes it `refused`.
  report.verdict = report.problems.empty() ? Verdict::installs : Verdict::refused;
  return report;
}

}  // namespace zelto::release_tool
