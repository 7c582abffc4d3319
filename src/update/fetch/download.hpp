#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "release/github_release.hpp"

namespace zelto {

struct DownloadError {
  enum class Kind {
    not_started,  // curl could not be started; `text` is the system's error text
    failed,       // curl failed or stored nothing; `text` is its trimmed error output
  };
  Kind kind = Kind::failed;
  std::string text;
  std::uint32_t exit_code = 0;  // curl's, when it ran and failed
};

// Called on the downloading thread, about ten times a second, with the bytes
// on disk so far.
using DownloadWatch = std::function<void(std::uint64_t bytes)>;

// curl's arguments for every download of a run (the package, the digest list
// and its signature), in order, before "-o <path> <address>": redirects only
// to https addresses, an HTTP error status as a failure, a time limit to
// connect, and a stalled transfer ended.
std::vector<std::string> download_arguments();

// Downloads `asset` into `stage_dir` under its stored file name and returns
// the stored file's path. An HTTP error status counts as a failure, so an
// error page is never stored in place of the file. `watch`, when given,
// follows the file's size while the download runs.
Result<std::string, DownloadError> download_asset(const GitHubAsset& asset,
                                                  const std::string& stage_dir,
                                                  const DownloadWatch& watch = {});

// Same, but continues the file already stored there from its end (curl's
// "-C -"); with no file there, a download from the start.
Result<std::string, DownloadError> continue_asset_download(const GitHubAsset& asset,
                                                           const std::string& stage_dir,
                                                           const DownloadWatch& watch = {});

// Same, for the digest list and its signature: no connection time limit of
// its own, as the files are small (curl's default limit applies).
Result<std::string, DownloadError> download_digest_list(const GitHubAsset& asset,
                                                        const std::string& stage_dir);

}  // namespace zelto
