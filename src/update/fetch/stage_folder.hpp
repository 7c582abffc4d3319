#pragma once

#include <optional>
#include <string>

#include "common/result.hpp"
#include "platform/os_error.hpp"
#include "release/github_release.hpp"
#include "update/fetch/partial_record.hpp"

namespace zelto {

// What the package of `tag` is downloaded as, for its record; absent when
// the asset has no file name to store it under.
std::optional<PartialDownload> partial_download_of(const GitHubAsset& package,
                                                   const std::string& tag);

// Empties the stage folder for a run that downloads `wanted`, then makes sure
// it exists. Whatever an earlier run left goes, with one exception: a partial
// package whose record names exactly `wanted`, no larger than its announced
// size, stays with its record, so that the download goes on where it
// stopped. Fails when something other than these cannot be removed, or when
// the folder cannot be created.
Status<platform::OsError> prepare_stage_folder(const std::string& stage_dir,
                                               const std::optional<PartialDownload>& wanted);

}  // namespace zelto
