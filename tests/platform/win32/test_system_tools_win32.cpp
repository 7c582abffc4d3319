/*
 * Checks that run_tool resolves a bare tool name only to the Windows system folder. PlantedTools
 * places exit-0 echo copies under the tool names beside the test program, in a temp folder put
 * first on PATH, and in a folder made current. The tests then show that cmd still runs from the
 * system folder and that a name absent there fails as not found.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"
#include "platform/win32/system_tools.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/test_env.hpp"

namespace zelto::platform {
namespace {

std::string system_folder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // n counts the characters written without the terminator, so the view stops before it.
  return detail::narrow(std::wstring_view(buffer, n));
}

// Copies of a helper that answers anything with exit code 0, under tool
// names, in every place a search used to look: beside the running program,
// in the current folder and in a PATH folder. Removed afterwards.
class PlantedTools {
 public:
  explicit PlantedTools(const std::vector<std::string>& names)
      : path_("PATH", plants_.path() + ";" + get_env("PATH").value_or("")) {
    own_folder_ = parent_folder(own_executable_path().value_or("")).value_or("");
    ::GetCurrentDirectoryW(MAX_PATH, previous_folder_);
    EXPECT_TRUE(create_directories(plants_ / "current"));
    for (const std::string& name : names) {
      for (const std::string& folder : {own_folder_, plants_.path(), plants_ / "current"}) {
        const std::string path = join_path(folder, name);
        EXPECT_TRUE(copy_file(testing::helper_program("arg-echo"), path)) << path;
        planted_.push_back(path);
      }
    }
    ::SetCurrentDirectoryW(detail::widen(plants_ / "current").c_str());
  }
  PlantedTools(const PlantedTools&) = delete;
  PlantedTools& operator=(const PlantedTools&) = delete;
  ~PlantedTools() {
    ::SetCurrentDirectoryW(previous_folder_);
    // Removal failures are ignored so that every planted copy is tried.
    for (const std::string& path : planted_) (void)remove_file(path);
  }

 private:
  // Declared before path_, whose initializer reads plants_.path(); members are built in
  // declaration order, so swapping the two would read an unbuilt folder.
  testing::TempFolder plants_;
  zelto::testing::ScopedEnv path_;
  std::string own_folder_;
  // Zero-filled, so a failed GetCurrentDirectoryW leaves an empty name for the destructor.
  wchar_t previous_folder_[MAX_PATH] = {};
  std::vector<std::string> planted_;
};

TEST(SystemToolsWin32, ABareNameRunsOnlyTheSystemFoldersToolWhereverCopiesLie) {
  PlantedTools planted({"cmd.exe", "zelto-planted-tool.exe"});
  for (const std::string& name : {std::string("cmd"), std::string("cmd.exe")}) {
    const auto run = run_tool(name, {"/c", "exit 7"});
    ASSERT_TRUE(run) << name << ": " << run.error().text();
    // A planted copy would have echoed its arguments and ended with 0.
    EXPECT_EQ(run->exit_code, 7u) << name << " ran " << run->std_out;
  }
  // A name the system folder lacks is found nowhere else either.
  for (const std::string& name :
       {std::string("zelto-planted-tool"), std::string("zelto-planted-tool.exe")}) {
    const auto run = run_tool(name, {"x"});
    ASSERT_FALSE(run) << name << " ran " << run->std_out;
    // Code 2, not found, although copies lie beside the program, on PATH and in the current
    // folder.
    EXPECT_EQ(run.error().code, 2u) << run.error().text();
  }
}

TEST(SystemToolsWin32, EachToolIsNamedByItsAbsolutePathInTheSystemFolder) {
  const std::string system = system_folder();
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"cmd", join_path(system, "cmd.exe")},
      {"CMD.EXE", join_path(system, "CMD.EXE")},
      {"powershell", join_path(system, "WindowsPowerShell\\v1.0\\powershell.exe")},
      {"PowerShell.exe", join_path(system, "WindowsPowerShell\\v1.0\\PowerShell.exe")},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found = detail::system_tool_file(c.name);
    // When the file is absent on this machine, the lookup must give nothing rather than a path;
    // the requested case is kept in the returned path.
    if (path_exists(c.file)) {
      EXPECT_EQ(found, c.file) << c.name;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.name;
    }
  }
  EXPECT_TRUE(path_exists(join_path(system, "cmd.exe")));
  EXPECT_EQ(detail::system_tool_file("zelto-no-such-tool"), std::nullopt);
}

}  // namespace
}  // namespace zelto::platform
