/*
 * Decides whether a downloaded package matches the SHA-256 digest list its release publishes. The
 * list is fetched into the stage folder and, when signing is required, its signature is checked
 * over the stored bytes before anything else. The package is then hashed and the digest is
 * searched for in the lowercased list.
 */
#include "update/integrity_check.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "update/digest.hpp"
#include "update/download.hpp"
#include "update/package_choice.hpp"
#include "update/signature_check.hpp"

namespace zelto {

IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest) {
  if (!text::is_valid_utf8(list)) return IntegrityOutcome::not_made;
  // Plain substring search: the digest found anywhere in the list, even inside a longer line,
  // counts as passed.
  return text::contains(text::ascii_lower(list), digest) ? IntegrityOutcome::passed
                                                         : IntegrityOutcome::mismatch;
}

namespace {

// The signature beside the list, fetched like the list itself, over the
// list's bytes as they were stored.
bool list_is_signed(const GitHubRelease& release, const ReleaseSigning& signing,
                    const GitHubAsset& list_asset, const std::string& stage_dir,
                    const std::string& list) {
  const auto signature_asset = find_signature_asset(release.assets, list_asset);
  if (!signature_asset) return false;
  const auto signature_path = download_digest_list(*signature_asset, stage_dir);
  if (!signature_path) return false;
  const auto signature = platform::read_file(signature_path.value());
  if (!signature) return false;
  // Only a check that reports no problem counts as signed.
  return !check_signature(list, signature.value(), signing.keys, release.tag_name).problem;
}

}  // namespace

IntegrityOutcome check_integrity(const GitHubRelease& release, const ReleaseSigning& signing,
                                 const std::string& stage_dir, const std::string& package_path) {
  const auto list_asset = find_digest_asset(release.assets);
  if (!list_asset) return IntegrityOutcome::not_made;
  const auto list_path = download_digest_list(*list_asset, stage_dir);
  if (!list_path) return IntegrityOutcome::not_made;
  const auto list = platform::read_file(list_path.value());
  // With signing required, an unreadable list gives bad_signature; without it, the same case falls
  // through to not_made below.
  if (signing.required &&
      (!list || !list_is_signed(release, signing, *list_asset, stage_dir, list.value()))) {
    return IntegrityOutcome::bad_signature;
  }

  const auto digest = file_sha256(package_path);
  if (!digest || !list) return IntegrityOutcome::not_made;
  return compare_with_digest_list(list.value(), *digest);
}

}  // namespace zelto
