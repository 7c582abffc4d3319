/*
 * Tests how a release's assets are chosen for download. choose_package_asset first looks for a zip
 * whose name names Windows or win64 and, finding none, takes the first exe. find_digest_asset
 * takes the first asset whose name holds sha256 in any case and is not a minisig signature.
 * find_signature_asset matches the given list's name plus .minisig, ignoring case. Each choice
 * skips assets whose address is not lowercase https, whose name holds a control character, or
 * whose name ends without a file name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "update/fetch/package_choice.hpp"

namespace zelto {
namespace {

// Each asset gets a size of 1024 and, unless one is given, an https address built from its name,
// so only the rows about addresses depend on the URL.
GitHubAsset asset(std::string name, std::string url = "") {
  if (url.empty()) url = "https://downloads.example/" + name;
  return GitHubAsset{std::move(name), 1024, std::move(url)};
}

// The expected choices are names, or nullopt when nothing may be chosen.
struct ChoiceCase {
  const char* what;
  std::vector<GitHubAsset> assets;
  std::optional<std::string> package;  // name of the chosen package
  std::optional<std::string> digest_list;
};

// An empty fixture class, needed so that TEST_P and INSTANTIATE_TEST_SUITE_P can run one test per
// ChoiceCase.
class PackageChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PackageChoice, ChoosesPackageAndDigestList) {
  const ChoiceCase& c = GetParam();
  const auto package = choose_package_asset(c.assets);
  const auto list = find_digest_asset(c.assets);
  // Comparing only names keeps the expectations independent of the size and address fields.
  EXPECT_EQ(package ? std::optional(package->name) : std::nullopt, c.package) << c.what;
  EXPECT_EQ(list ? std::optional(list->name) : std::nullopt, c.digest_list) << c.what;
}

// Rows to note: a zip wins over an earlier exe, and a .zip.sig counts as neither. An uppercase
// HTTPS scheme is skipped like http or ftp. Names that are paths still count when they end in a
// file name, as dist\zelto-windows.zip does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageChoice,
    testing::Values(
        ChoiceCase{
            "a Windows zip is preferred to an earlier exe; upper-case names count",
            {asset("zelto-setup.exe"), asset("Zelto-Windows-x64.ZIP"), asset("sha256sums.txt")},
            "Zelto-Windows-x64.ZIP",
            "sha256sums.txt"},
        ChoiceCase{"win64 names a Windows build too; the first of two zips wins",
                   {asset("zelto-win64.zip"), asset("zelto-windows.zip")},
                   "zelto-win64.zip",
                   std::nullopt},
        ChoiceCase{"a .zip.sig is no zip; the exe is chosen by the second pass",
                   {asset("zelto-win64.zip.sig"), asset("zelto-cli.exe")},
                   "zelto-cli.exe",
                   std::nullopt},
        ChoiceCase{"a .zip.sig alone is no package",
                   {asset("zelto-win64.zip.sig")},
                   std::nullopt,
                   std::nullopt},
        ChoiceCase{"builds for other systems are no package",
                   {asset("zelto-linux-x64.tar.gz"), asset("zelto-macos.zip")},
                   std::nullopt,
                   std::nullopt},
        ChoiceCase{"no assets at all", {}, std::nullopt, std::nullopt},
        ChoiceCase{"the package itself is the digest list when its name says sha256",
                   {asset("zelto-windows-sha256.zip"), asset("SHA256SUMS")},
                   "zelto-windows-sha256.zip",
                   "zelto-windows-sha256.zip"},
        ChoiceCase{"addresses that are not https are skipped by both choices",
                   {asset("zelto-windows.zip", "http://downloads.example/zelto-windows.zip"),
                    asset("sha256sums.txt", "ftp://downloads.example/sha256sums.txt"),
                    asset("zelto.exe", "HTTPS://downloads.example/zelto.exe"),
                    asset("zelto-win64.zip"), asset("zelto.sha256")},
                   "zelto-win64.zip",
                   "zelto.sha256"},
        ChoiceCase{"an insecure zip does not stop the second pass",
                   {asset("zelto-windows.zip", "http://downloads.example/zelto-windows.zip"),
                    asset("zelto.exe")},
                   "zelto.exe",
                   std::nullopt},
        ChoiceCase{"a stored name holding a NUL or another control character is never chosen",
                   {asset(std::string("zelto-windows.zip\0.exe", 22)),
                    asset(std::string("sha256sums\0.txt", 15)), asset("zelto\x01-win64.zip"),
                    asset("sha256\nsums.txt"), asset("zelto-setup\x1f.exe"),
                    asset("zelto-win64.zip"), asset("SHA256SUMS")},
                   "zelto-win64.zip",
                   "SHA256SUMS"},
        ChoiceCase{"names that leave no file name are never chosen",
                   {asset("windows.zip/"), asset("sha256/.."), asset("files:."),
                    asset("dist\\zelto-windows.zip"), asset("sums/sha256.txt")},
                   "dist\\zelto-windows.zip",
                   "sums/sha256.txt"},
        ChoiceCase{"a signature is never the digest list, though its name holds sha256",
                   {asset("zelto-win64.zip"), asset("SHA256SUMS.txt.MINISIG"),
                    asset("sha256sums.txt.minisig"), asset("SHA256SUMS.txt")},
                   "zelto-win64.zip",
                   "SHA256SUMS.txt"}));

TEST(SignatureAsset, IsTheListsNamePlusMinisigInAnyCaseUnderTheSameConditions) {
  const GitHubAsset list = asset("SHA256SUMS.txt");
  struct Case {
    std::vector<GitHubAsset> assets;
    std::optional<std::string> signature;
  };
  // Rows: a match in mixed case; names that are not the list's name plus .minisig; an insecure and
  // a path-prefixed match skipped for a later one; a further suffix after .minisig.
  const Case cases[] = {
      {{list, asset("sha256sums.TXT.Minisig")}, "sha256sums.TXT.Minisig"},
      {{asset("SHA256SUMS.minisig"), asset("SHA256SUMS.txt.sig"), list}, std::nullopt},
      {{asset("SHA256SUMS.txt.minisig", "http://downloads.example/SHA256SUMS.txt.minisig"),
        asset("other/SHA256SUMS.txt.minisig"), asset("SHA256SUMS.TXT.minisig")},
       "SHA256SUMS.TXT.minisig"},
      {{asset("SHA256SUMS.txt.minisig.txt")}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The list asset is passed in, so the signature is matched against that asset's name and not
    // against any sha256 name.
    const auto found = find_signature_asset(c.assets, list);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.signature);
  }
}

}  // namespace
}  // namespace zelto
