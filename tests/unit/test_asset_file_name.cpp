#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "update/fetch/asset_file_name.hpp"

namespace zelto {
namespace {

TEST(AssetFileName, KeepsOnlyTheLastComponentSoNothingLandsOutsideTheStageFolder) {
  const struct {
    std::string name;
    std::optional<std::string> stored;
  } cases[] = {
      {"zelto-windows.zip", "zelto-windows.zip"},
      {"../../zelto-windows.zip", "zelto-windows.zip"},
      {"..\\..\\zelto-windows.zip", "zelto-windows.zip"},
      {"C:zelto-windows.zip", "zelto-windows.zip"},
      {"C:\\Windows\\System32\\zelto.exe", "zelto.exe"},
      {"a/b\\c:d.zip", "d.zip"},
      {".hidden.zip", ".hidden.zip"},
      {"...", "..."},
      {"", std::nullopt},
      {"dist/", std::nullopt},
      {"..", std::nullopt},
      {"../.", std::nullopt},
      {"C:..", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asset_file_name(c.name), c.stored) << c.name;
  }
}

TEST(AssetFileName, AControlCharacterInTheStoredNameLeavesNoFileName) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    std::optional<std::string> stored;
  } cases[] = {
      // A NUL would cut the download's command line at that point.
      {"zelto-windows.zip\0.exe"s, std::nullopt},
      {"\0"s, std::nullopt},
      {"zelto\x01.exe", std::nullopt},
      {"sha256\nsums.txt", std::nullopt},
      {"zelto\t.exe", std::nullopt},
      {"zelto-windows.zip\x1f", std::nullopt},
      // Only the stored part counts; folder parts are dropped anyway.
      {"bad\0dir/zelto-windows.zip"s, "zelto-windows.zip"},
      // Neither U+007F nor text beyond ASCII is a control character below U+0020.
      {"zelto\x7f.exe", "zelto\x7f.exe"},
      {"Gói cài đặt Zelto.exe", "Gói cài đặt Zelto.exe"},
      {"zelto windows.zip", "zelto windows.zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asset_file_name(c.name), c.stored) << testing::PrintToString(c.name);
  }
}

}  // namespace
}  // namespace zelto
