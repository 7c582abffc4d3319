/*
 * Builds the release package and proves it before putting it in place. pack_release reads every
 * planned file into memory and writes a zip under a ".partial" name beside the final one. It reads
 * the zip back both as raw bytes and as entries, and the entries must equal what was written. The
 * bytes give the digest and size and a one-line digest list, and check_as_launcher runs the
 * launcher's asset choice, digest comparison and program lookup on them. Only then is the digest
 * list written and the partial file renamed, and once writing has begun every failure goes through
 * `discard`, which deletes the partial file.
 */
#include "pack.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "sha256.hpp"
#include "startup/install_paths.hpp"
#include "update/fetch/package_choice.hpp"
#include "update/verify/integrity_check.hpp"

namespace zelto::release_tool {
namespace {

using Out = Result<PackedRelease>;

// The written archive as the launcher will meet it: among the release's
// assets, and unpacked.
Status<> check_as_launcher(const std::vector<ZipEntry>& unpacked, const std::string& digest,
                           const std::string& digest_list) {
  // Appended rather than `at + std::string(name)`, which GCC 12 misreads in
  // optimised builds as an overlapping copy (-Wrestrict).
  const auto at = [](std::string_view name) {
    // Each asset gets an https URL of the release-download form and a size of 0, so the launcher's
    // asset rules judge only the names.
    std::string url = "https://github.com/OWNER/REPO/releases/download/TAG/";
    url += name;
    return url;
  };
  const std::vector<GitHubAsset> assets = {
      {std::string(package_file_name), 0, at(package_file_name)},
      {std::string(digest_list_file_name), 0, at(digest_list_file_name)}};
  // Both lookups must return exactly the two names the tool writes; any other choice means a
  // published release would not be taken up as packed.
  const auto package = choose_package_asset(assets);
  const auto list = find_digest_asset(assets);
  if (!package || package->name != package_file_name || !list ||
      list->name != digest_list_file_name) {
    return Status<>::fail("the launcher would not choose " + std::string(package_file_name) +
                          " and " + std::string(digest_list_file_name));
  }
  // As a launcher built with keys reads it: the digest on the package's own line.
  if (compare_with_digest_list(digest_list, digest, package->name) != IntegrityOutcome::passed) {
    return Status<>::fail("the digest list does not give the package's digest for its name");
  }
  // Only the entry's file name counts, in any ASCII case, so "zelto-0.2.4/ZELTO.EXE" would satisfy
  // this.
  const bool has_program = std::any_of(unpacked.begin(), unpacked.end(), [](const ZipEntry& e) {
    return text::equals_ignore_ascii_case(platform::file_name(e.name), install_names::program_file);
  });
  if (!has_program) return Status<>::fail("zelto.exe is not in the archive");
  return Status<>::ok({});
}

}  // namespace

// All sources are read before `out_dir` is created, so an unreadable input fails with nothing made
// on disk.
Result<PackedRelease> pack_release(const PackPlan& plan, const std::string& out_dir, ZipTime time) {
  std::vector<ZipEntry> entries;
  for (const PackEntry& planned : plan.entries) {
    auto bytes = platform::read_file(planned.source);
    if (!bytes) return Out::fail("cannot read " + planned.source + ": " + bytes.error().text());
    entries.push_back({planned.entry_name, std::move(bytes).value()});
  }
  if (const auto made = platform::create_directories(out_dir); !made) {
    return Out::fail("cannot create " + out_dir + ": " + made.error().text());
  }

  PackedRelease packed;
  packed.package_path = platform::join_path(out_dir, package_file_name);
  packed.digest_list_path = platform::join_path(out_dir, digest_list_file_name);
  // Written beside its final name and moved there only once it reads back.
  const std::string partial = packed.package_path + ".partial";
  // Used on every failure after write_zip starts, so the partial archive never outlives a failed
  // run.
  const auto discard = [&](std::string why) {
    (void)platform::remove_file(partial);
    return Out::fail(std::move(why));
  };

  if (auto written = write_zip(partial, entries, time); !written) return discard(written.error());
  // The digest is taken from the bytes read back from disk, not from memory, so it describes the
  // file that will be published.
  auto archive = platform::read_file(partial);
  if (!archive) return discard("cannot read back " + partial + ": " + archive.error().text());
  const auto unpacked = read_zip(partial);
  if (!unpacked) return discard("the archive does not read back: " + unpacked.error());
  // Entry equality covers names, contents and order, so any reordering or altered byte refuses the
  // package.
  if (unpacked.value() != entries) {
    return discard("the archive does not give back the files as they were written");
  }
  packed.digest = sha256_hex(archive.value());
  packed.size = archive.value().size();
  const std::string digest_list = packed.digest + "  " + std::string(package_file_name) + "\n";
  if (auto usable = check_as_launcher(unpacked.value(), packed.digest, digest_list); !usable) {
    return discard(usable.error());
  }

  // The digest list is written before the rename; if the rename then fails, the list is removed
  // too, leaving neither file.
  if (const auto sums = platform::write_file_atomic(packed.digest_list_path, digest_list); !sums) {
    return discard("cannot write " + packed.digest_list_path + ": " + sums.error().text());
  }
  if (const auto moved = platform::rename_file(partial, packed.package_path); !moved) {
    (void)platform::remove_file(packed.digest_list_path);
    return discard("cannot write " + packed.package_path + ": " + moved.error().text());
  }
  for (const ZipEntry& entry : entries) packed.entries.push_back(entry.name);
  return Out::ok(std::move(packed));
}

}  // namespace zelto::release_tool
