#include "update/integrity_check.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "update/digest.hpp"
#include "update/download.hpp"
#include "update/package_choice.hpp"

namespace zelto {

IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest) {
  if (!text::is_valid_utf8(list)) return IntegrityOutcome::not_made;
  return text::contains(text::ascii_lower(list), digest) ? IntegrityOutcome::passed
                                                         : IntegrityOutcome::mismatch;
}

IntegrityOutcome check_integrity(const std::vector<GitHubAsset>& assets,
                                 const std::string& stage_dir, const std::string& package_path) {
  const auto list_asset = find_digest_asset(assets);
  if (!list_asset) return IntegrityOutcome::not_made;
  const auto list_path = download_digest_list(*list_asset, stage_dir);
  if (!list_path) return IntegrityOutcome::not_made;

  const auto digest = file_sha256(package_path);
  const auto list = platform::read_file(list_path.value());
  if (!digest || !list) return IntegrityOutcome::not_made;
  return compare_with_digest_list(list.value(), *digest);
}

}  // namespace zelto
