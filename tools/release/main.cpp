// zelto-release: the publishers' tool. Packs a release the way the launcher
// expects it, and tells what the launcher would do with a published one.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "check_report.hpp"
#include "command_line.hpp"
#include "common/text.hpp"
#include "pack.hpp"
#include "pack_plan.hpp"
#include "platform/command_line.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "release/github_release.hpp"
#include "release/release_service.hpp"
#include "release_record.hpp"
#include "report_format.hpp"
#include "sha256.hpp"
#include "update/fetch/download.hpp"
#include "update/fetch/package_choice.hpp"
#include "update/fetch/size_text.hpp"
#include "update/verify/release_keys.hpp"
#include "update/verify/signature_check.hpp"

namespace zelto::release_tool {
namespace {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// A published file (the digest list or its signature), fetched with the
// launcher's own download into a folder of its own, which is removed again.
std::optional<std::string> fetch_published(const GitHubAsset& asset, std::string& error) {
  std::random_device random;
  const std::string folder = platform::join_path(
      platform::temp_dir(), "zelto-release-" + std::to_string(random()) + std::to_string(random()));
  if (const auto made = platform::create_directories(folder); !made) {
    error = "cannot create " + folder + ": " + made.error().text();
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  const auto stored = download_digest_list(asset, folder);
  if (!stored) {
    error = "downloading " + asset.browser_download_url +
            " failed: " + (stored.error().text.empty() ? "no file" : stored.error().text);
  } else if (auto read = platform::read_file(stored.value()); read) {
    bytes = std::move(read).value();
  } else {
    error = read.error().text();
  }
  (void)platform::remove_all(folder);
  return bytes;
}

// A local copy named on the command line, or else the published file.
std::optional<std::string> local_or_published(const std::optional<std::string>& local_path,
                                              const std::optional<GitHubAsset>& published,
                                              const char* what, std::string& error) {
  if (local_path) {
    auto bytes = platform::read_file(*local_path);
    if (bytes) return std::move(bytes).value();
    error = "cannot read " + *local_path + ": " + bytes.error().text();
    return std::nullopt;
  }
  if (!published) {
    error = std::string("the release has no ") + what;
    return std::nullopt;
  }
  return fetch_published(*published, error);
}

LocalPackage examine_package(const CheckCommand& command, const Result<GitHubRelease>& decoded) {
  LocalPackage local;
  local.path = *command.package;
  if (auto bytes = platform::read_file(local.path); bytes) {
    local.digest = sha256_hex(bytes.value());
  } else {
    local.read_error = bytes.error().text();
  }
  if (command.digest_list || local.digest) {
    local.digest_list =
        local_or_published(command.digest_list, find_digest_asset(decoded.value().assets),
                           "digest list", local.list_error);
  }
  return local;
}

// The keys from the command line, else those built in; none: no check.
std::optional<SignatureInput> examine_signature(const CheckCommand& command,
                                                const GitHubRelease& release,
                                                const std::optional<LocalPackage>& package) {
  SignatureInput input;
  if (command.public_keys.empty()) {
    const ReleaseSigning built_in = release_signing(built_in_release_key_lines());
    if (!built_in.required) return std::nullopt;
    input.keys = built_in.keys;
  } else {
    for (const std::string& line : command.public_keys) {
      if (const auto key = read_public_key(line)) input.keys.push_back(*key);
    }
  }
  const auto list_asset = find_digest_asset(release.assets);
  if (package && package->digest_list) {
    input.digest_list = package->digest_list;
  } else {
    input.digest_list =
        local_or_published(command.digest_list, list_asset, "digest list", input.list_error);
  }
  std::optional<GitHubAsset> signature_asset;
  if (list_asset) signature_asset = find_signature_asset(release.assets, *list_asset);
  input.signature =
      local_or_published(command.signature, signature_asset, "signature", input.signature_error);
  return input;
}

CheckReport check_decoded(const CheckCommand& command, const Result<GitHubRelease>& decoded) {
  CheckOptions options;
  options.installed_version = command.installed_version;
  if (command.package && decoded) options.package = examine_package(command, decoded);
  if (decoded) options.signing = examine_signature(command, decoded.value(), options.package);
  return make_check_report(command.release_file, decoded, options);
}

// The release file decoded as the launcher decodes the service's answer,
// after reading it as UTF-8 with invalid sequences replaced; or the report
// of a file that cannot be read.
std::variant<Result<GitHubRelease>, CheckReport> read_release_file(const std::string& path) {
  const auto bytes = platform::read_file(path);
  if (!bytes) {
    return make_unreadable_report(path, "cannot read the file: " + bytes.error().text());
  }
  return decode_release(text::from_utf8_lossy(bytes.value()));
}

int run_check(const CheckCommand& command) {
  auto read = read_release_file(command.release_file);
  const CheckReport report = std::holds_alternative<CheckReport>(read)
                                 ? std::get<CheckReport>(std::move(read))
                                 : check_decoded(command, std::get<0>(read));
  print(stdout, command.json ? report_json(report) : report_text(report));
  return exit_code(report.verdict);
}

// The record is checked as launchers will read it, from its own text: what
// they are offered is what the check saw.
int run_record(const RecordCommand& command) {
  auto read = read_release_file(command.check.release_file);
  if (auto* unreadable = std::get_if<CheckReport>(&read)) {
    print(stdout, report_text(*unreadable));
    return exit_code(unreadable->verdict);
  }
  const auto& answer = std::get<0>(read);
  std::optional<std::string> record_text;
  if (answer) record_text = release_record_json(release_record(answer.value()));
  const CheckReport report =
      check_decoded(command.check, record_text ? decode_release(*record_text) : answer);
  print(stdout, report_text(report));
  if (report.verdict != Verdict::installs) {
    print(stderr, "zelto-release record: nothing written\n");
    return exit_code(report.verdict);
  }
  const std::string path =
      platform::join_path(command.out_dir, std::string(release_service::record_name));
  if (const auto made = platform::create_directories(command.out_dir); !made) {
    print(stderr, "zelto-release record: cannot create " + command.out_dir + ": " +
                      made.error().text() + "\n");
    return 1;
  }
  if (const auto written = platform::write_file_atomic(path, *record_text); !written) {
    print(stderr,
          "zelto-release record: cannot write " + path + ": " + written.error().text() + "\n");
    return 1;
  }
  print(stdout, "wrote " + path + " (" + std::to_string(report.release->assets.size()) +
                    " assets)\nupload it as an asset of the release tagged " +
                    report.release->tag_name + "\n");
  return 0;
}

ZipTime archive_time() {
  // Reproducible builds name the time to stamp.
  if (const auto epoch = platform::get_env("SOURCE_DATE_EPOCH")) {
    try {
      return std::stoll(*epoch);
    } catch (...) {
    }
  }
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int run_pack(const PackCommand& command) {
  const auto plan = plan_package(command.version, command.files);
  if (!plan) {
    print(stderr, "zelto-release pack: " + plan.error() + "\n");
    return 1;
  }
  const auto packed = pack_release(plan.value(), command.out_dir, archive_time());
  if (!packed) {
    print(stderr, "zelto-release pack: " + packed.error() + "\n");
    return 1;
  }
  std::string out = "wrote " + packed->package_path + " (" + std::to_string(packed->size) +
                    " bytes, " + megabytes_text(packed->size) + " MB)\n";
  for (const std::string& entry : packed->entries) out += "  " + entry + "\n";
  out += "wrote " + packed->digest_list_path + "\n  " + packed->digest + "  " +
         std::string(package_file_name) + "\n";
  out += "read back: every file unchanged; the launcher chooses both files and finds zelto.exe\n";
  out += "publish both files as assets of the release tagged v" + plan->version + "\n";
  print(stdout, out);
  return 0;
}

int run(const std::vector<std::optional<std::string>>& raw_args) {
  std::vector<std::string> args;
  for (const auto& arg : raw_args) {
    if (!arg) {
      print(stderr, "zelto-release: an argument is not valid Unicode text\n");
      return 2;
    }
    args.push_back(*arg);
  }
  const auto command = parse_command_line(args);
  if (!command) {
    print(stderr, "zelto-release: " + command.error() + "\n" + usage_text);
    return 2;
  }
  if (std::holds_alternative<HelpCommand>(command.value())) {
    print(stdout, usage_text);
    return 0;
  }
  if (const auto* pack = std::get_if<PackCommand>(&command.value())) return run_pack(*pack);
  if (const auto* record = std::get_if<RecordCommand>(&command.value())) {
    return run_record(*record);
  }
  return run_check(std::get<CheckCommand>(command.value()));
}

}  // namespace
}  // namespace zelto::release_tool

int main(int argc, char** argv) {
  // Before any other call into libsodium (the digests, the signature check).
  if (sodium_init() < 0) {
    std::fputs("zelto-release: the cryptography library (libsodium) could not be started\n",
               stderr);
    return 2;
  }
  return zelto::release_tool::run(zelto::platform::command_line_arguments(argc, argv));
}
