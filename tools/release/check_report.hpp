#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "update/verify/integrity_check.hpp"
#include "update/verify/signature_check.hpp"

// What the launcher would do with a release, worked out with the launcher's
// own functions. Pure: the edges read the files and fetch the digest list.
namespace zelto::release_tool {

inline constexpr const char* default_installed_version = "0.2.3";

// A package file on the publisher's machine, checked against the release's
// digest list (`--package`).
struct LocalPackage {
  std::string path;
  // Absent when the file cannot be read; `read_error` says why.
  std::optional<std::string> digest;
  std::string read_error;
  // The digest list's bytes as the launcher would download them; absent
  // when there is no list or it could not be had (`list_error`).
  std::optional<std::string> digest_list;
  std::string list_error;
};

// What the digest list's signature is checked with: the keys (`--public-key`,
// or those the tool was built with), and the list and the signature as the
// launcher would download them, or local copies.
struct SignatureInput {
  std::vector<SigningKey> keys;
  // Absent when it could not be had; the error says why.
  std::optional<std::string> digest_list;
  std::string list_error;
  std::optional<std::string> signature;
  std::string signature_error;
};

struct CheckOptions {
  std::string installed_version = default_installed_version;
  std::optional<LocalPackage> package;
  std::optional<SignatureInput> signing;
};

// An asset as the launcher would store it in its stage folder.
struct ChosenAsset {
  GitHubAsset asset;
  std::string stored_name;
  std::string megabytes;  // the size as the progress message shows it
};

struct SkippedAsset {
  enum class Reason { not_https, unusable_name };
  GitHubAsset asset;
  Reason reason = Reason::not_https;
};

struct PackageDigestCheck {
  std::string path;
  std::optional<std::string> digest;
  // passed: the list holds the digest; mismatch: it does not; not_made:
  // the list or the package could not be read.
  IntegrityOutcome outcome = IntegrityOutcome::not_made;
  std::string detail;  // why it was not made
};

struct SignatureReport {
  // The signature asset the launcher downloads; absent when there is none.
  std::optional<ChosenAsset> asset;
  // The signing key's id, once a signature file could be read.
  std::optional<std::string> key_id;
  // The verified trusted comment names this release's tag.
  bool tag_bound = false;
  // Why a launcher built with the keys refuses the release.
  std::optional<std::string> problem;
};

enum class Verdict {
  installs,    // exit code 0
  refused,     // 1: the launcher would not install it
  unreadable,  // 2: the file cannot be read or decoded
};

struct CheckReport {
  std::string source;  // the file checked, as named on the command line
  Verdict verdict = Verdict::unreadable;
  std::string decode_error;  // the launcher's own description, when not decoded
  std::optional<GitHubRelease> release;

  std::string installed_version;
  bool newer = false;
  std::string shown_version;     // "v" + bare tag, as the window shows it
  std::string recorded_version;  // what the configuration file will hold
  std::string update_label;      // the update button's label

  std::optional<ChosenAsset> package;
  std::optional<ChosenAsset> digest_list;
  std::vector<SkippedAsset> skipped;

  std::optional<std::string> date_text;  // absent: the window shows no date
  std::vector<std::string> notes;        // the notes area's lines

  std::optional<PackageDigestCheck> local_package;
  std::optional<SignatureReport> signature;  // when keys were given
  // Why the launcher would not install the release, in plain words.
  std::vector<std::string> problems;
  // Things worth knowing that do not stop the installation.
  std::vector<std::string> warnings;
};

CheckReport make_unreadable_report(std::string source, std::string error);

CheckReport make_check_report(std::string source, const Result<GitHubRelease>& decoded,
                              const CheckOptions& options);

int exit_code(Verdict verdict);

}  // namespace zelto::release_tool
