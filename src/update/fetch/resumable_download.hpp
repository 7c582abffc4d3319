#pragma once

#include <optional>
#include <string>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "update/fetch/download.hpp"
#include "update/fetch/partial_record.hpp"

namespace zelto {

struct StoredPackage {
  std::string path;
  // The file was put together from more than one transfer: continued from a
  // partial file of an earlier run, or after a broken transfer of this one.
  bool pieced = false;
};

// Downloads the package into the stage folder, going on from a partial file
// that prepare_stage_folder kept there. A transfer that breaks after bytes
// arrived is continued from the file's end a few times, after short pauses;
// a server that cannot continue gets one download from zero. While it runs,
// `record` (when given) stands beside the file, so that a later run can go on
// where this one stopped; it goes once the file is complete. The error is
// that of the last transfer.
Result<StoredPackage, DownloadError> download_package(const GitHubAsset& package,
                                                      const std::optional<PartialDownload>& record,
                                                      const std::string& stage_dir,
                                                      const DownloadWatch& watch);

}  // namespace zelto
