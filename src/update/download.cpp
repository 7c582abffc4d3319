/*
 * Downloads a release asset into the stage folder by running the HTTP client tool as a child
 * process. The two public functions differ only in the leading curl arguments they pass. run_curl
 * adds the output path and the address, runs the tool, and turns the outcome into either the
 * stored path or a DownloadError.
 */
#include "update/download.hpp"

#include <vector>

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "release/release_service.hpp"
#include "update/asset_file_name.hpp"

namespace zelto {
namespace {

const std::string user_agent(release_service::user_agent_header);

Result<std::string, DownloadError> run_curl(std::vector<std::string> args, const GitHubAsset& asset,
                                            const std::string& stage_dir,
                                            const DownloadWatch& watch = {}) {
  using Out = Result<std::string, DownloadError>;
  const auto file_name = asset_file_name(asset.name);
  // A name with no usable last part fails here, before the tool is started, and carries no error
  // text.
  if (!file_name) return Out::fail({DownloadError::Kind::failed, {}});
  const std::string path = platform::join_path(stage_dir, *file_name);
  // The output path and the address follow the caller's options, so the address is always the
  // final argument.
  args.insert(args.end(), {"-o", path, asset.browser_download_url});

  platform::RunOptions options;
  if (watch) {
    // The file's size on disk, as curl writes it; its arguments stay as they
    // are and its own progress output is never read.
    options.while_waiting = [&path, &watch] {
      // The watch is called only when file_size yields a size, so there may be no calls before
      // curl has written anything.
      if (const auto bytes = platform::file_size(path)) watch(*bytes);
    };
  }
  const auto run = platform::run_tool(std::string(release_service::http_client), args, options);
  // Only a tool that could not be started is not_started, and its text is the system's error text.
  if (!run) return Out::fail({DownloadError::Kind::not_started, run.error().text()});
  // An exit code of 0 with no file at the path is still a failure. In either case the message is
  // curl's error output, decoded lossily and trimmed.
  if (run->exit_code != 0 || !platform::path_exists(path)) {
    const std::string message = text::from_utf8_lossy(run->std_err);
    return Out::fail({DownloadError::Kind::failed, std::string(text::trim(message))});
  }
  return Out::ok(path);
}

}  // namespace

Result<std::string, DownloadError> download_asset(const GitHubAsset& asset,
                                                  const std::string& stage_dir,
                                                  const DownloadWatch& watch) {
  // "-sS" keeps curl quiet except for errors, "-L" follows redirects, and "--fail" makes an HTTP
  // error status a nonzero exit, which the check in run_curl catches. The connection gets 15
  // seconds.
  return run_curl({"-sS", "-L", "--fail", "--connect-timeout", "15", "-H", user_agent}, asset,
                  stage_dir, watch);
}

Result<std::string, DownloadError> download_digest_list(const GitHubAsset& asset,
                                                        const std::string& stage_dir) {
  // There is no "--connect-timeout" here, so curl's default connection limit applies.
  return run_curl({"-sS", "-L", "--fail", "-H", user_agent}, asset, stage_dir);
}

}  // namespace zelto
