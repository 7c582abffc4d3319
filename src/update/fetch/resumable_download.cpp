/*
 * Downloads the package through repeated curl transfers, each continuing the stored file from its
 * end, until one succeeds or ResumePolicy says to stop. The record is written before the first
 * transfer and removed only after success. On failure it is left in place, so a later run can go
 * on.
 */
#include "update/fetch/resumable_download.hpp"

#include <thread>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "update/fetch/asset_file_name.hpp"
#include "update/fetch/resume_policy.hpp"

namespace zelto {

Result<StoredPackage, DownloadError> download_package(const GitHubAsset& package,
                                                      const std::optional<PartialDownload>& record,
                                                      const std::string& stage_dir,
                                                      const DownloadWatch& watch) {
  using Out = Result<StoredPackage, DownloadError>;
  const auto file_name = asset_file_name(package.name);
  if (!file_name) return Out::fail({DownloadError::Kind::failed, {}});
  // This is the same name continue_asset_download stores under, so path names the file curl
  // writes.
  const std::string path = platform::join_path(stage_dir, *file_name);
  const std::string record_path = platform::join_path(stage_dir, partial_record_name);

  // Best effort: without its record a partial file is only lost to later runs.
  if (const auto text = record ? partial_record_text(*record) : std::nullopt) {
    (void)platform::write_file_atomic(record_path, *text);
  }

  const auto bytes_on_disk = [&path] { return platform::file_size(path).value_or(0); };
  // A file already there from an earlier run means the result is pieced from the start.
  bool pieced = bytes_on_disk() > 0;
  ResumePolicy policy;
  for (;;) {
    auto stored = continue_asset_download(package, stage_dir, watch);
    if (stored) {
      (void)platform::remove_file(record_path);
      return Out::ok({std::move(stored).value(), pieced});
    }
    // A tool that could not be started ends the download at once, without asking the policy.
    if (stored.error().kind == DownloadError::Kind::not_started) return Out::fail(stored.error());
    // The policy sees the file's size after the failed transfer. Exit 18 with bytes on disk
    // continues after a pause of 1, 2, then 4 seconds. Exit 33 or 36 deletes the file and retries
    // at once.
    switch (policy.after(stored.error().exit_code, bytes_on_disk())) {
      case NextTransfer::none:
      case NextTransfer::give_up:
        return Out::fail(stored.error());
      case NextTransfer::continue_file:
        pieced = true;
        std::this_thread::sleep_for(policy.pause());
        break;
      case NextTransfer::again_from_zero:
        pieced = false;
        (void)platform::remove_file(path);
        break;
    }
  }
}

}  // namespace zelto
