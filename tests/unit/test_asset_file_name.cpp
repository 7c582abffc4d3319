#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "update/asset_file_name.hpp"

namespace zelto {
namespace {

TEST(AssetFileName, KeepsOnlyTheLastComponentSoNothingLandsOutsideTheStageFolder) {
  const struct {
    const char* name;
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

}  // namespace
}  // namespace zelto
