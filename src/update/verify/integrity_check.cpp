/*
 * Decides whether a downloaded package matches the release's SHA-256 list. fetch_digest_list
 * downloads the list into the stage folder and, when the build requires signatures, also the
 * signature beside it, checked by list_is_signed. check_package_digest then hashes the stored
 * package and hands both to compare_with_digest_list. signing.required changes both steps: a
 * signature becomes mandatory, and the digest must stand on the line that names the package.
 */
#include "update/verify/integrity_check.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "update/fetch/download.hpp"
#include "update/fetch/package_choice.hpp"
#include "update/verify/digest.hpp"
#include "update/verify/digest_list.hpp"
#include "update/verify/signature_check.hpp"

namespace zelto {

IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest,
                                          std::optional<std::string_view> package_name) {
  // Checked before either comparison, so a list with invalid bytes gives not_made rather than
  // mismatch.
  if (!text::is_valid_utf8(list)) return IntegrityOutcome::not_made;
  // Without a name the whole list is lower-cased and searched, so the digest may stand on any
  // line, even inside other text; file_sha256 gives lower case, so the list's case does not
  // matter.
  const bool found = package_name ? digest_list_names(list, digest, *package_name)
                                  : text::contains(text::ascii_lower(list), digest);
  return found ? IntegrityOutcome::passed : IntegrityOutcome::mismatch;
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
  // Only problem is consulted: a signature that holds but whose trusted comment lacks the
  // release's tag also sets problem, so it is refused too.
  return !check_signature(list, signature.value(), signing.keys, release.tag_name).problem;
}

}  // namespace

Result<std::string, IntegrityOutcome> fetch_digest_list(const GitHubRelease& release,
                                                        const ReleaseSigning& signing,
                                                        const std::string& stage_dir) {
  using Out = Result<std::string, IntegrityOutcome>;
  const auto list_asset = find_digest_asset(release.assets);
  if (!list_asset) return Out::fail(IntegrityOutcome::not_made);
  const auto list_path = download_digest_list(*list_asset, stage_dir);
  if (!list_path) return Out::fail(IntegrityOutcome::not_made);
  auto list = platform::read_file(list_path.value());
  // With keys, a list that was downloaded but cannot be read gives bad_signature rather than
  // not_made.
  if (signing.required &&
      (!list || !list_is_signed(release, signing, *list_asset, stage_dir, list.value()))) {
    return Out::fail(IntegrityOutcome::bad_signature);
  }
  // Reached only without required signing, when the stored list could not be read.
  if (!list) return Out::fail(IntegrityOutcome::not_made);
  return Out::ok(std::move(list).value());
}

IntegrityOutcome check_package_digest(std::string_view list, const ReleaseSigning& signing,
                                      const GitHubAsset& package, const std::string& package_path) {
  const auto digest = file_sha256(package_path);
  if (!digest) return IntegrityOutcome::not_made;
  // The name passed is the chosen package asset's, so with keys a line vouching for the same bytes
  // under another name does not count.
  return compare_with_digest_list(
      list, *digest,
      signing.required ? std::optional<std::string_view>(package.name) : std::nullopt);
}

}  // namespace zelto
