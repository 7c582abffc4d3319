#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "update/asset_file_name.hpp"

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
      // A NUL would cut the name short in every file and process call.
      {std::string("zelto-windows.zip\0.exe", 22), std::nullopt},
      {std::string("a\0/zelto.exe", 12), "zelto.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asset_file_name(c.name), c.stored) << c.name.c_str();
  }
}

}  // namespace
}  // namespace zelto
