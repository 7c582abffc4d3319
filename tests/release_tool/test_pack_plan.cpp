/*
 * Checks plan_package, which maps a version and a list of source files onto archive entry names
 * under one folder named from the version. Names are matched without regard to ASCII case and
 * written in lower case, a leading "v" is dropped from the version, and entries keep the order the
 * files were given in. Refusals are checked by searching the error message for a fragment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_plan.hpp"

namespace zelto::release_tool {
namespace {

using Files = std::vector<std::string>;

TEST(PackPlan, PutsTheLaunchersFilesUnderOneFolderWithTheLaunchersSpelling) {
  // The source folders are dropped from entry names but kept in source: "build/ZELTO.EXE" becomes
  // "zelto-0.2.4/zelto.exe", and "v0.2.4" becomes version "0.2.4".
  const auto plan =
      plan_package("v0.2.4", {"build/ZELTO.EXE", "out/zelto-cli.exe", "Zelto-Launcher.exe"});
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->version, "0.2.4");
  EXPECT_EQ(plan->folder, "zelto-0.2.4");
  ASSERT_EQ(plan->entries.size(), 3u);
  EXPECT_EQ(plan->entries[0].source, "build/ZELTO.EXE");
  EXPECT_EQ(plan->entries[0].entry_name, "zelto-0.2.4/zelto.exe");
  EXPECT_EQ(plan->entries[1].entry_name, "zelto-0.2.4/zelto-cli.exe");
  EXPECT_EQ(plan->entries[2].entry_name, "zelto-0.2.4/zelto-launcher.exe");
}

TEST(PackPlan, RefusesWhatTheLauncherWouldNotInstall) {
  struct Case {
    const char* why;
    std::string version;
    Files files;
    std::string message_part;
  };
  // The version must be three numbers with no leading zeros and no label, and must not be all
  // zeros. zelto.exe must be present, only known names pass, case is folded for ASCII letters
  // only, and two sources that share a lowered name are refused.
  const Case cases[] = {
      {"no program", "0.2.4", {"zelto-cli.exe", "zelto-launcher.exe"}, "zelto.exe is missing"},
      {"a name the launcher does not look for",
       "0.2.4",
       {"zelto.exe", "zelto_cli.exe"},
       "zelto_cli.exe"},
      {"the program under another name", "0.2.4", {"zelto-x64.exe"}, "zelto-x64.exe"},
      {"a name in a non-ASCII case", "0.2.4", {"zeltö.exe"}, "zeltö.exe"},
      {"the same file twice", "0.2.4", {"a/zelto.exe", "b/Zelto.exe"}, "given twice"},
      {"a version of two numbers", "0.2", {"zelto.exe"}, "refusing version"},
      {"a version with a label", "0.2.4-beta", {"zelto.exe"}, "refusing version"},
      {"leading zeros", "0.02.4", {"zelto.exe"}, "refusing version"},
      {"a version that reads as 0.0.0", "0.0.0", {"zelto.exe"}, "refusing version"},
      {"no version at all", "release", {"zelto.exe"}, "refusing version"},
  };
  for (const Case& c : cases) {
    const auto plan = plan_package(c.version, c.files);
    // ASSERT_FALSE ends the whole test at the first case that is wrongly accepted, so later cases
    // are not reached after it.
    ASSERT_FALSE(plan) << c.why;
    EXPECT_NE(plan.error().find(c.message_part), std::string::npos)
        << c.why << ": " << plan.error();
  }
}

}  // namespace
}  // namespace zelto::release_tool
