#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

// What goes into a release: decided from the command line alone, before any
// file is read, so a wrong name is refused before anything is written.
namespace zelto::release_tool {

inline constexpr std::string_view package_file_name = "zelto-windows-x64.zip";
inline constexpr std::string_view digest_list_file_name = "SHA256SUMS.txt";

struct PackEntry {
  std::string source;      // the file as given
  std::string entry_name;  // its path inside the archive
};

struct PackPlan {
  std::string version;  // bare, three numbers
  std::string folder;   // the one folder every file lies in
  std::vector<PackEntry> entries;
};

// Each file's name must be one the launcher looks for (zelto.exe,
// zelto-cli.exe, zelto-launcher.exe), differing at most in letter case; it
// is stored under the launcher's spelling. zelto.exe is required. The
// version may carry a leading "v" and must otherwise be three numbers that
// read back the same.
Result<PackPlan> plan_package(std::string_view version, const std::vector<std::string>& files);

}  // namespace zelto::release_tool
