#include "release_record.hpp"

#include <nlohmann/json.hpp>

#include "common/text.hpp"
#include "release/release_service.hpp"

namespace zelto::release_tool {

GitHubRelease release_record(const GitHubRelease& answer) {
  GitHubRelease record{answer.tag_name, answer.body, answer.published_at, {}};
  const std::string own_name = text::ascii_lower(release_service::record_name);
  for (const GitHubAsset& asset : answer.assets) {
    // A record made again after its upload would otherwise name itself.
    if (text::ascii_lower(asset.name) != own_name) record.assets.push_back(asset);
  }
  return record;
}

std::string release_record_json(const GitHubRelease& record) {
  nlohmann::ordered_json assets = nlohmann::ordered_json::array();
  for (const GitHubAsset& asset : record.assets) {
    assets.push_back({{"name", asset.name},
                      {"size", asset.size},
                      {"browser_download_url", asset.browser_download_url}});
  }
  const nlohmann::ordered_json json = {{"tag_name", record.tag_name},
                                       {"body", record.body},
                                       {"published_at", record.published_at},
                                       {"assets", std::move(assets)}};
  // The texts are valid UTF-8 already: the answer was read with invalid
  // sequences replaced, as the launcher reads it.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace zelto::release_tool
