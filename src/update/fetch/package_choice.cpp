/*
 * Picks a release's package, digest list and signature. Every search goes through first_matching,
 * which returns the first asset in list order that is served over https, has a usable stored file
 * name, and whose lower-cased name passes the search's test.
 */
#include "update/fetch/package_choice.hpp"

#include <string>

#include "common/text.hpp"
#include "update/fetch/asset_file_name.hpp"

namespace zelto {
namespace {

constexpr const char* signature_suffix = ".minisig";

bool can_be_chosen(const GitHubAsset& asset) {
  // The file-name check means a chosen asset can always be given a stored name later in run_curl
  // and download_package.
  return served_over_https(asset) && asset_file_name(asset.name).has_value();
}

template <typename Pred>
std::optional<GitHubAsset> first_matching(const std::vector<GitHubAsset>& assets, Pred pred) {
  for (const auto& asset : assets) {
    // The test sees the lower-cased name, so "App-Win64.ZIP" matches both "win64" and ".zip".
    if (can_be_chosen(asset) && pred(text::ascii_lower(asset.name))) return asset;
  }
  return std::nullopt;
}

}  // namespace

bool served_over_https(const GitHubAsset& asset) {
  return text::starts_with(asset.browser_download_url, "https://");
}

std::optional<GitHubAsset> choose_package_asset(const std::vector<GitHubAsset>& assets) {
  auto zip = first_matching(assets, [](const std::string& name) {
    return (text::contains(name, "windows") || text::contains(name, "win64")) &&
           text::ends_with(name, ".zip");
  });
  // A Windows zip wins even when an ".exe" comes earlier in the list.
  if (zip) return zip;
  return first_matching(assets,
                        [](const std::string& name) { return text::ends_with(name, ".exe"); });
}

std::optional<GitHubAsset> find_digest_asset(const std::vector<GitHubAsset>& assets) {
  return first_matching(assets, [](const std::string& name) {
    // "app.sha256.minisig" holds "sha256" but is skipped because it ends in ".minisig".
    return text::contains(name, "sha256") && !text::ends_with(name, signature_suffix);
  });
}

std::optional<GitHubAsset> find_signature_asset(const std::vector<GitHubAsset>& assets,
                                                const GitHubAsset& digest_list) {
  // Both sides are lower-cased, so for a list named "SHA256SUMS" the asset "sha256sums.MINISIG"
  // matches "sha256sums.minisig".
  const std::string wanted = text::ascii_lower(digest_list.name) + signature_suffix;
  return first_matching(assets, [&](const std::string& name) { return name == wanted; });
}

}  // namespace zelto
