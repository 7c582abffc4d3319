/*
 * Checks prepare_stage_folder, which readies the folder a download is staged in. It creates the
 * folder when missing and empties it, except that the package file and its partial-download record
 * survive when the record matches the wanted download and the file holds at least one byte and no
 * more than the announced size. partial_download_of builds the wanted record from an asset and
 * tag, and partial_record_text gives the text stored for it. Each case writes a record, a package
 * and leftovers, then lists what is left.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "update/fetch/stage_folder.hpp"

namespace zelto {
namespace {

// The announced size is 10, so a 10-byte file is kept and an 11-byte one is not.
const GitHubAsset package{"Zelto-Windows-x64.zip", 10,
                          "https://files.example/Zelto-Windows-x64.zip"};

struct Case {
  const char* what;
  std::optional<std::string> record;  // the record's text, if one is there
  std::string partial;                // the package file's bytes
  bool kept;
};

TEST(StageFolder, KeepsOnlyAPartialPackageOfTheSameAsset) {
  const auto wanted = partial_download_of(package, "v0.2.4");
  ASSERT_TRUE(wanted);
  // Builds a record with one field changed from the wanted one, to show that address, size, tag
  // and file name must each match.
  const auto record_of = [&](auto change) {
    PartialDownload other = *wanted;
    change(other);
    return partial_record_text(other);
  };
  const Case cases[] = {
      {"the same asset", partial_record_text(*wanted), "0123", true},
      {"the whole size already", partial_record_text(*wanted), "0123456789", true},
      {"another address", record_of([](auto& r) { r.address += "?2"; }), "0123", false},
      {"another size", record_of([](auto& r) { r.size = 11; }), "0123", false},
      {"another tag", record_of([](auto& r) { r.tag = "v0.2.5"; }), "0123", false},
      {"another file", record_of([](auto& r) { r.file = "zelto-win64.zip"; }), "0123", false},
      {"a record that is not one", std::string("address=x\n"), "0123", false},
      {"no record", std::nullopt, "0123", false},
      {"an empty file", partial_record_text(*wanted), "", false},
      {"more than announced", partial_record_text(*wanted), "0123456789A", false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh temporary folder with old extracted files and a checksum list besides
    // the package. These are removed in every case.
    testing::TempFolder temp("stage");
    const std::string stage = platform::join_path(temp.path(), "zelto_update_stage");
    ASSERT_TRUE(platform::create_directories(platform::join_path(stage, "extracted/old")));
    ASSERT_TRUE(platform::write_file_atomic(platform::join_path(stage, "extracted/old/zelto.exe"),
                                            "old program"));
    ASSERT_TRUE(platform::write_file_atomic(platform::join_path(stage, "SHA256SUMS"), "sums"));
    ASSERT_TRUE(platform::write_file_atomic(platform::join_path(stage, package.name), c.partial));
    if (c.record) {
      ASSERT_TRUE(platform::write_file_atomic(
          platform::join_path(stage, std::string(partial_record_name)), *c.record));
    }

    ASSERT_TRUE(prepare_stage_folder(stage, wanted)) << c.what;

    // The record's file name is partial-download.txt, the name written through partial_record_name
    // above.
    const std::vector<std::string> kept = {"Zelto-Windows-x64.zip", "partial-download.txt"};
    EXPECT_EQ(testing::sorted_names_in(stage), c.kept ? kept : std::vector<std::string>{})
        << c.what;
    if (c.kept) {
      EXPECT_EQ(platform::read_file(platform::join_path(stage, package.name)).value(), c.partial);
    }
  }
}

// Missing parent folders are created too. With no wanted download, every file is cleared,
// including a package of the right name.
TEST(StageFolder, IsCreatedWhenMissingAndEmptiedWithoutARecordToKeep) {
  testing::TempFolder temp("stage");
  const std::string stage = platform::join_path(temp.path(), "a/b/zelto_update_stage");
  ASSERT_TRUE(prepare_stage_folder(stage, partial_download_of(package, "v0.2.4")));
  EXPECT_EQ(platform::is_directory(stage), true);
  ASSERT_TRUE(platform::write_file_atomic(platform::join_path(stage, package.name), "0123"));
  ASSERT_TRUE(prepare_stage_folder(stage, std::nullopt));
  EXPECT_EQ(testing::sorted_names_in(stage), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelto
