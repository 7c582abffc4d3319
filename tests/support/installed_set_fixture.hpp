#pragma once

// The installed files and an unpacked package in scratch folders, shared by
// the tests of copy_and_swap and of the install transaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"

namespace zelto::testing {

inline std::string contents(const std::string& path) {
  const auto read = platform::read_file(path);
  return read ? read.value() : "<missing>";
}

inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (const auto entries = platform::list_directory(folder)) {
    for (const auto& entry : *entries) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The installed files and an unpacked package, in scratch folders; the
// launcher data folder (where the backup goes) lies there too. The package
// holds no launcher, so the test program's own file is never touched.
class InstalledSetTest : public ::testing::Test {
 protected:
  InstalledSetTest()
      : appdata_("APPDATA", platform::join_path(scratch_.path(), "appdata")),
        localappdata_("LOCALAPPDATA", platform::join_path(scratch_.path(), "localappdata")) {}

  void SetUp() override {
    unpack_dir_ = platform::join_path(scratch_.path(), "extracted");
    const std::string bin =
        platform::join_path(platform::join_path(unpack_dir_, "zelto-0.2.4"), "bin");
    ASSERT_TRUE(platform::create_directories(bin));
    new_program_ = platform::join_path(bin, "zelto.exe");
    ASSERT_TRUE(platform::write_file_atomic(new_program_, "new program"));
    ASSERT_TRUE(
        platform::write_file_atomic(platform::join_path(bin, "ZELTO-CLI.EXE"), "new companion"));
  }

  std::string backup() const {
    return platform::join_path(
        platform::join_path(
            platform::join_path(platform::join_path(scratch_.path(), "appdata"), "Zelto"),
            "backup"),
        "zelto.prev.exe");
  }

  TempFolder scratch_{"installer"};
  ScopedEnv appdata_;
  ScopedEnv localappdata_;
  std::string unpack_dir_;
  std::string new_program_;
};

}  // namespace zelto::testing
