#include "update/fetch/download.hpp"

#include <utility>
#include <vector>

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "release/curl_proxy.hpp"
#include "release/release_service.hpp"
#include "update/fetch/asset_file_name.hpp"

namespace zelto {
namespace {

const std::string user_agent(release_service::user_agent_header);

// A redirect may only lead to another https address: the digest list protects
// the package only while neither of them can be swapped on the way.
constexpr const char* redirect_protocols = "=https";

// A download that has received nothing for a whole minute has stalled and
// ends with curl's own message. There is no overall limit: packages are large
// and links can be slow, but a slow link still delivers bytes.
constexpr const char* stall_bytes_per_second = "1";
constexpr const char* stall_seconds = "60";

// A host that does not answer fails the run within seconds. The digest list
// and its signature need the limit as much as the package: in a build with
// keys they are the first downloads of a run.
constexpr const char* connect_seconds = "15";

Result<std::string, DownloadError> run_curl(std::vector<std::string> args, const GitHubAsset& asset,
                                            const std::string& stage_dir,
                                            const DownloadWatch& watch = {}) {
  using Out = Result<std::string, DownloadError>;
  const auto file_name = asset_file_name(asset.name);
  if (!file_name) return Out::fail({DownloadError::Kind::failed, {}});
  const std::string path = platform::join_path(stage_dir, *file_name);
  args.insert(args.end(), {"-o", path, asset.browser_download_url});
  for (std::string& arg : curl_proxy_arguments(asset.browser_download_url)) {
    args.push_back(std::move(arg));
  }

  platform::RunOptions options;
  if (watch) {
    // The file's size on disk, as curl writes it; its arguments stay as they
    // are and its own progress output is never read.
    options.while_waiting = [&path, &watch] {
      if (const auto bytes = platform::file_size(path)) watch(*bytes);
    };
  }
  const auto run = platform::run_tool(std::string(release_service::http_client), args, options);
  if (!run) return Out::fail({DownloadError::Kind::not_started, run.error().text()});
  if (run->exit_code != 0 || !platform::path_exists(path)) {
    const std::string message = text::from_utf8_lossy(run->std_err);
    return Out::fail(
        {DownloadError::Kind::failed, std::string(text::trim(message)), run->exit_code});
  }
  return Out::ok(path);
}

}  // namespace

std::vector<std::string> download_arguments() {
  return {"-sS",
          "-L",
          "--proto-redir",
          redirect_protocols,
          "--fail",
          "--connect-timeout",
          connect_seconds,
          "--speed-limit",
          stall_bytes_per_second,
          "--speed-time",
          stall_seconds,
          "-H",
          user_agent};
}

Result<std::string, DownloadError> continue_asset_download(const GitHubAsset& asset,
                                                           const std::string& stage_dir,
                                                           const DownloadWatch& watch) {
  std::vector<std::string> args = download_arguments();
  args.insert(args.end(), {"-C", "-"});
  return run_curl(std::move(args), asset, stage_dir, watch);
}

Result<std::string, DownloadError> download_verification_file(const GitHubAsset& asset,
                                                              const std::string& stage_dir) {
  return run_curl(download_arguments(), asset, stage_dir);
}

}  // namespace zelto
