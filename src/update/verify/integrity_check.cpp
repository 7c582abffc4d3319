#include "update/verify/integrity_check.hpp"

#include "common/text.hpp"
#include "update/verify/digest.hpp"
#include "update/verify/digest_list.hpp"

namespace zelto {

IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest,
                                          std::optional<std::string_view> package_name) {
  if (!text::is_valid_utf8(list)) return IntegrityOutcome::unchecked;
  const bool found = package_name ? digest_list_names(list, digest, *package_name)
                                  : text::contains(text::ascii_lower(list), digest);
  return found ? IntegrityOutcome::passed : IntegrityOutcome::mismatch;
}

// Without keys the list is one more file of the same release, fetched over
// the same connection: whoever can replace the package can replace the list,
// so a line naming the package would protect nothing, and the looser rule
// keeps installing releases whose list gives a bare digest or a form the
// named rule does not read.
// A signed list is what vouches, so there it must say for which file.
IntegrityOutcome check_package_digest(std::string_view list, const ReleaseSigning& signing,
                                      const GitHubAsset& package, const std::string& package_path) {
  const auto digest = file_sha256(package_path);
  if (!digest) return IntegrityOutcome::unchecked;
  return compare_with_digest_list(
      list, *digest,
      signing.required ? std::optional<std::string_view>(package.name) : std::nullopt);
}

}  // namespace zelto
