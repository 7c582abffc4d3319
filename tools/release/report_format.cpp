/*
 * Renders a CheckReport in two forms: report_text as labelled lines for a person, report_json as
 * one JSON object for scripts. Small helpers map the verdict, skip reasons and digest outcomes to
 * words, one spelling for each form. A report whose release did not decode shows only its source,
 * the decode error and the verdict. Both forms end with the verdict and the exit code that
 * exit_code derives from it.
 */
#include "report_format.hpp"

#include <nlohmann/json.hpp>

namespace zelto::release_tool {
namespace {

// Each verdict has two spellings: `name` is used in JSON and `text` in the text report.
struct VerdictWords {
  const char* name;  // in JSON
  const char* text;  // in the text report
};

// Verdict::unreadable leaves the switch and shares the final return with any value outside the
// three listed cases.
VerdictWords verdict_words(Verdict verdict) {
  switch (verdict) {
    case Verdict::installs:
      return {"installs", "the launcher would install this release"};
    case Verdict::refused:
      return {"refused", "the launcher would NOT install this release"};
    case Verdict::unreadable:
      break;
  }
  return {"unreadable", "the file cannot be read or decoded"};
}

// Any reason other than not_https is reported as an unusable name.
const char* reason_name(SkippedAsset::Reason reason) {
  return reason == SkippedAsset::Reason::not_https ? "not_https" : "unusable_name";
}

const char* reason_text(SkippedAsset::Reason reason) {
  return reason == SkippedAsset::Reason::not_https ? "not https" : "no usable file name";
}

// Both unchecked and bad_signature map to "not_compared"; only passed and mismatch say whether the
// digest was listed.
const char* outcome_name(IntegrityOutcome outcome) {
  switch (outcome) {
    case IntegrityOutcome::passed:
      return "listed";
    case IntegrityOutcome::mismatch:
      return "not_listed";
    case IntegrityOutcome::unchecked:
    case IntegrityOutcome::bad_signature:
      break;
  }
  return "not_compared";
}

// An absent asset becomes one line giving its consequence, for example "digest list: none (the
// update will be refused)".
void add_asset_lines(std::string& out, const char* heading, const std::optional<ChosenAsset>& asset,
                     const char* when_absent) {
  out += heading;
  if (!asset) {
    out += std::string(": none (") + when_absent + ")\n";
    return;
  }
  out += ": " + asset->asset.name + "\n";
  out += "  stored as: " + asset->stored_name + "\n";
  out += "  size: " + std::to_string(asset->asset.size) + " bytes (" + asset->megabytes + " MB)\n";
  out += "  from: " + asset->asset.browser_download_url + "\n";
}

// An absent asset becomes JSON null rather than a missing key, so the object's keys stay the same
// from report to report.
nlohmann::json asset_json(const std::optional<ChosenAsset>& asset) {
  if (!asset) return nullptr;
  return {{"name", asset->asset.name},
          {"stored_name", asset->stored_name},
          {"size", asset->asset.size},
          {"megabytes", asset->megabytes},
          {"url", asset->asset.browser_download_url}};
}

}  // namespace

std::string report_text(const CheckReport& report) {
  std::string out = "release: " + report.source + "\n";
  if (!report.release) {
    out += "decoded: no: " + report.decode_error + "\n";
  } else {
    const GitHubRelease& release = *report.release;
    out += "decoded: yes\n";
    out += "tag: " + release.tag_name + " (shown as " + report.shown_version + ", recorded as " +
           report.recorded_version + ")\n";
    out += "newer than installed " + report.installed_version + ": " +
           (report.newer ? "yes" : "no") + "\n";
    out += "update button: " + report.update_label + "\n";
    add_asset_lines(out, "package", report.package, "nothing to install");
    add_asset_lines(out, "digest list", report.digest_list, "the update will be refused");
    for (const SkippedAsset& skipped : report.skipped) {
      out += std::string("skipped (") + reason_text(skipped.reason) + "): " + skipped.asset.name +
             " " + skipped.asset.browser_download_url + "\n";
    }
    // A release with no date to show prints "(none shown)" rather than an empty value.
    out += "date: " + report.date_text.value_or("(none shown)") + "\n";
    out += "notes:\n";
    for (const std::string& line : report.notes) out += "  " + line + "\n";
    if (report.local_package) {
      const PackageDigestCheck& local = *report.local_package;
      out += "local package: " + local.path + "\n";
      if (local.digest) out += "  sha256: " + *local.digest + "\n";
      // Only the "not compared" case adds `detail` to the text; JSON always carries `detail`.
      out += "  in the digest list: ";
      switch (local.outcome) {
        case IntegrityOutcome::passed:
          out += "yes\n";
          break;
        case IntegrityOutcome::mismatch:
          out += "no\n";
          break;
        case IntegrityOutcome::unchecked:
        case IntegrityOutcome::bad_signature:
          out += "not compared (" + local.detail + ")\n";
          break;
      }
    }
    if (report.signature) {
      const SignatureReport& signature = *report.signature;
      out += "signature: " + (signature.asset ? signature.asset->asset.name : "none") + "\n";
      if (signature.asset) out += "  from: " + signature.asset->asset.browser_download_url + "\n";
      // "verified" reads yes exactly when the report records no signature problem.
      out += "  key id: " + signature.key_id.value_or("(unknown)") + "\n";
      out += std::string("  tag bound: ") + (signature.tag_bound ? "yes" : "no") + "\n";
      out += std::string("  verified: ") + (signature.problem ? "no" : "yes") + "\n";
    }
    for (const std::string& warning : report.warnings) out += "warning: " + warning + "\n";
    for (const std::string& problem : report.problems) out += "problem: " + problem + "\n";
  }
  // The verdict line is always the last line, decoded or not.
  out += std::string("verdict: ") + verdict_words(report.verdict).text + " (exit code " +
         std::to_string(exit_code(report.verdict)) + ")\n";
  return out;
}

// The keys source, verdict, exit_code and decoded are always present; an undecoded release adds
// only "error".
std::string report_json(const CheckReport& report) {
  nlohmann::json out = {{"source", report.source},
                        {"verdict", verdict_words(report.verdict).name},
                        {"exit_code", exit_code(report.verdict)},
                        {"decoded", report.release.has_value()}};
  if (!report.release) {
    out["error"] = report.decode_error;
  } else {
    const GitHubRelease& release = *report.release;
    nlohmann::json skipped = nlohmann::json::array();
    for (const SkippedAsset& s : report.skipped) {
      skipped.push_back({{"name", s.asset.name},
                         {"url", s.asset.browser_download_url},
                         {"reason", reason_name(s.reason)}});
    }
    out["tag_name"] = release.tag_name;
    out["shown_version"] = report.shown_version;
    out["recorded_version"] = report.recorded_version;
    out["installed_version"] = report.installed_version;
    out["newer"] = report.newer;
    out["update_label"] = report.update_label;
    out["package"] = asset_json(report.package);
    out["digest_list"] = asset_json(report.digest_list);
    out["skipped_assets"] = std::move(skipped);
    // Absent dates, digests and key ids become null so that scripts can test them.
    out["date"] = report.date_text ? nlohmann::json(*report.date_text) : nlohmann::json(nullptr);
    out["notes"] = report.notes;
    if (report.local_package) {
      const PackageDigestCheck& local = *report.local_package;
      out["local_package"] = {
          {"path", local.path},
          {"sha256", local.digest ? nlohmann::json(*local.digest) : nlohmann::json(nullptr)},
          {"digest_list", outcome_name(local.outcome)},
          {"detail", local.detail}};
    } else {
      out["local_package"] = nullptr;
    }
    if (report.signature) {
      const SignatureReport& signature = *report.signature;
      out["signature"] = {{"asset", asset_json(signature.asset)},
                          {"key_id", signature.key_id ? nlohmann::json(*signature.key_id)
                                                      : nlohmann::json(nullptr)},
                          {"tag_bound", signature.tag_bound},
                          {"verified", !signature.problem}};
    } else {
      out["signature"] = nullptr;
    }
    out["warnings"] = report.warnings;
    out["problems"] = report.problems;
  }
  // Names and notes may hold any bytes; invalid UTF-8 is replaced rather
  // than thrown on.
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace zelto::release_tool
