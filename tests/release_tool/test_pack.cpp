// Packing with the real zip library into real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/platform_test_support.hpp"
#include "sha256.hpp"
#include "support/test_env.hpp"
#include "zip_archive.hpp"

namespace zelto::release_tool {
namespace {

using zelto::testing::TempFolder;

// Incompressible bytes, so the archive holds them close to their own size.
std::string noise(std::size_t size) {
  std::string out(size, '\0');
  unsigned state = 12345;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

TEST(Pack, WritesTheArchiveAndADigestListThatHoldsIt) {
  TempFolder in("pack-in");
  TempFolder out("pack-out");
  const std::string program = noise(300000) + "MZ program";
  const std::string companion = "zelto-cli";
  const auto plan =
      plan_package("0.2.4", {in.write("Zelto.exe", program), in.write("zelto-cli.exe", companion)});
  ASSERT_TRUE(plan) << plan.error();
  const std::string dist = platform::join_path(out.path(), "dist");

  const auto packed = pack_release(plan.value(), dist, 1795851000);  // 2026-11-28 07:30 UTC
  ASSERT_TRUE(packed) << packed.error();

  EXPECT_EQ(packed->package_path, platform::join_path(dist, "zelto-windows-x64.zip"));
  const std::string archive = platform::testing::read_text_file(packed->package_path);
  EXPECT_EQ(packed->size, archive.size());
  EXPECT_EQ(packed->digest, sha256_hex(archive));
  EXPECT_EQ(platform::testing::read_text_file(packed->digest_list_path),
            packed->digest + "  zelto-windows-x64.zip\n");
  EXPECT_EQ(packed->entries,
            (std::vector<std::string>{"zelto-0.2.4/zelto.exe", "zelto-0.2.4/zelto-cli.exe"}));

  const auto entries = read_zip(packed->package_path);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(entries.value(), (std::vector<ZipEntry>{{"zelto-0.2.4/zelto.exe", program},
                                                    {"zelto-0.2.4/zelto-cli.exe", companion}}));
  EXPECT_FALSE(platform::path_exists(packed->package_path + ".partial"));

  // The same files at the same time give the same archive, byte for byte.
  const auto again = pack_release(plan.value(), dist, 1795851000);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->digest, packed->digest);
}

TEST(Pack, AFileThatCannotBeReadWritesNothing) {
  TempFolder out("pack-out");
  const auto plan = plan_package("0.2.4", {platform::join_path(out.path(), "zelto.exe")});
  ASSERT_TRUE(plan);
  const auto packed = pack_release(plan.value(), out.path(), 0);
  ASSERT_FALSE(packed);
  EXPECT_NE(packed.error().find("cannot read"), std::string::npos) << packed.error();
  EXPECT_EQ(platform::list_directory(out.path())->size(), 0u);
}

TEST(ZipArchive, ReadingBackCatchesADamagedArchive) {
  TempFolder folder("zip");
  const std::string path = platform::join_path(folder.path(), "a.zip");
  const std::string content = noise(5000);
  ASSERT_TRUE(write_zip(path, {{"f/zelto.exe", content}}, 0));
  std::string bytes = platform::testing::read_text_file(path);
  // A byte inside the compressed data: the local header is 30 bytes plus the
  // name, so the middle of the file is data.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
  ASSERT_TRUE(platform::write_file_atomic(path, bytes));
  EXPECT_FALSE(read_zip(path));

  ASSERT_TRUE(platform::write_file_atomic(path, "<html>404</html>"));
  EXPECT_FALSE(read_zip(path));
}

TEST(ZipArchive, APathNamedInVietnameseWithBlanksIsWrittenAndReadBack) {
  // Letters no ANSI code page holds: on Windows the archive is opened through
  // the wide file names, or not at all.
  TempFolder folder("zip");
  const std::string inner = platform::join_path(folder.path(), "Bản phát hành");
  ASSERT_TRUE(platform::create_directories(inner));
  const std::string path = platform::join_path(inner, "gói ứng dụng.zip");
  const std::vector<ZipEntry> entries = {{"zelto-0.2.4/zelto.exe", noise(70000)}};
  ASSERT_TRUE(write_zip(path, entries, 1795851000));
  const auto listed = platform::list_directory(inner);
  ASSERT_TRUE(listed && listed->size() == 1u);
  EXPECT_EQ(listed->front().name, "gói ứng dụng.zip");
  const auto read_back = read_zip(path);
  ASSERT_TRUE(read_back) << read_back.error();
  EXPECT_EQ(read_back.value(), entries);
}

}  // namespace
}  // namespace zelto::release_tool
