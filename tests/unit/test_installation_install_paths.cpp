/*
 * Tests the path rules computed from an InstallEnvironment of optional values: the data folder,
 * where the installed program is looked for, where a first install goes, and the leftover name of
 * a replaced launcher. Expected paths are built with join_path, so they hold the host's separators
 * on each platform.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installation/install_paths.hpp"
#include "platform/paths.hpp"

namespace zelto {
namespace {

using platform::join_path;

// A launcher folder built with the host's separators.
const std::string launcher_folder = join_path(join_path("", "opt"), "Zelto Launcher");
const std::string launcher = join_path(launcher_folder, "zelto-launcher.exe");

// Every optional field is set; each test clears some to reach a fallback.
InstallEnvironment full_environment() {
  InstallEnvironment env;
  env.appdata = join_path("roaming", "user");
  env.localappdata = join_path("local", "user");
  env.temp_dir = "temp";
  env.own_executable = launcher;
  return env;
}

TEST(InstallPaths, DataFolderLiesUnderAppdataElseTheTemporaryFolder) {
  InstallEnvironment env = full_environment();
  EXPECT_EQ(launcher_data_dir_in(env), join_path(*env.appdata, "Zelto"));

  // An empty APPDATA still wins over the temporary folder: joining "" and "Zelto" gives the
  // relative "Zelto".
  env.appdata = std::string();  // set but empty still counts as set
  EXPECT_EQ(launcher_data_dir_in(env), "Zelto");

  env.appdata.reset();
  EXPECT_EQ(launcher_data_dir_in(env), join_path("temp", "Zelto"));
}

TEST(InstallPaths, AppdataEndingWithASeparatorGivesNoDoubledSeparator) {
  InstallEnvironment env = full_environment();
  // Joining with an empty last part leaves "roaming" with a trailing separator, and "Zelto" is
  // appended to it directly.
  const std::string with_separator = join_path("roaming", "");
  env.appdata = with_separator;
  EXPECT_EQ(launcher_data_dir_in(env), with_separator + "Zelto");
}

TEST(InstallPaths, ProgramIsLookedForBesideTheLauncherFirstThenUnderLocalappdata) {
  InstallEnvironment env = full_environment();
  const std::string beside = join_path(launcher_folder, "zelto.exe");
  const std::string local =
      join_path(join_path(join_path(*env.localappdata, "Zelto"), "app"), "zelto.exe");
  EXPECT_EQ(installed_program_candidates(env), (std::vector<std::string>{beside, local}));

  // Without LOCALAPPDATA no candidate under the temporary folder appears, unlike for the data
  // folder; without own_executable the beside candidate goes too, so nothing is left.
  env.localappdata.reset();  // no fallback to the temporary folder
  EXPECT_EQ(installed_program_candidates(env), (std::vector<std::string>{beside}));

  env.own_executable.reset();
  EXPECT_TRUE(installed_program_candidates(env).empty());

  env = full_environment();
  env.own_executable.reset();
  EXPECT_EQ(installed_program_candidates(env), (std::vector<std::string>{local}));
}

TEST(InstallPaths, FirstInstallGoesBesideTheLauncherElseIntoLocalappdata) {
  InstallEnvironment env = full_environment();
  InstallTarget target = default_install_target_in(env);
  EXPECT_EQ(target.program_path, join_path(launcher_folder, "zelto.exe"));
  // Beside the launcher no folder is to be created; the cases below set folder_to_create only for
  // the app folder under LOCALAPPDATA or the temporary folder.
  EXPECT_FALSE(target.folder_to_create.has_value());

  // A bare name has an empty folder, so the program path is just "zelto.exe", with no separator
  // before it.
  env.own_executable = "zelto-launcher.exe";  // a bare name: its folder is the empty path
  EXPECT_EQ(default_install_target_in(env).program_path, "zelto.exe");

  env.own_executable.reset();
  const std::string app = join_path(join_path(*env.localappdata, "Zelto"), "app");
  target = default_install_target_in(env);
  EXPECT_EQ(target.program_path, join_path(app, "zelto.exe"));
  EXPECT_EQ(target.folder_to_create, app);

  env.localappdata.reset();
  const std::string temp_app = join_path(join_path("temp", "Zelto"), "app");
  target = default_install_target_in(env);
  EXPECT_EQ(target.program_path, join_path(temp_app, "zelto.exe"));
  EXPECT_EQ(target.folder_to_create, temp_app);
}

TEST(InstallPaths, LeftoverReplacesOnlyTheLastExtensionOfTheFileName) {
  struct Case {
    std::string name;
    std::string leftover;
  };
  // The last extension is replaced by ".old.exe", or ".old.exe" is appended when there is none:
  // "launcher." loses its empty extension, a leading dot as in ".launcher" is no extension, and
  // "ZELTO.EXE" still gets the lower-case suffix.
  const Case cases[] = {
      {"zelto-launcher.exe", "zelto-launcher.old.exe"},
      {"zelto-launcher", "zelto-launcher.old.exe"},
      {"zelto.launcher.exe", "zelto.launcher.old.exe"},
      {"launcher.", "launcher.old.exe"},
      {".launcher", ".launcher.old.exe"},
      {"ZELTO.EXE", "ZELTO.old.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leftover_path_for(c.name), c.leftover) << c.name;
    EXPECT_EQ(leftover_path_for(join_path(launcher_folder, c.name)),
              join_path(launcher_folder, c.leftover))
        << c.name;
  }
  // A dot in a folder name is no extension of the file.
  const std::string dotted_folder = join_path("v1.2", "launcher");
  // The only dot lies in the folder "v1.2", so ".old.exe" is appended to "launcher" rather than
  // replacing ".2" and what follows.
  EXPECT_EQ(leftover_path_for(dotted_folder), join_path("v1.2", "launcher.old.exe"));
}

}  // namespace
}  // namespace zelto
