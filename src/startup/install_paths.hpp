#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every rule that turns the environment into a local path. Nothing is cached:
// each call reads the environment and the launcher's own path afresh.
namespace zelto {

// The built-in file and folder names.
namespace install_names {
inline constexpr std::string_view data_folder = "Zelto";  // under APPDATA, LOCALAPPDATA or temp
inline constexpr std::string_view app_folder = "app";     // under LOCALAPPDATA\Zelto
inline constexpr std::string_view program_file = "zelto.exe";
inline constexpr std::string_view companion_file = "zelto-cli.exe";
inline constexpr std::string_view launcher_file = "zelto-launcher.exe";
inline constexpr std::string_view config_file = "launcher_config.json";
inline constexpr std::string_view journal_file = "install_journal.txt";
inline constexpr std::string_view backup_folder = "backup";
inline constexpr std::string_view backup_program_file = "zelto.prev.exe";
inline constexpr std::string_view leftover_extension = "old.exe";
inline constexpr std::string_view update_lock_file = "zelto_update.lock";
inline constexpr std::string_view stage_folder = "zelto_update_stage";  // under temp
inline constexpr std::string_view extracted_folder = "extracted";       // under the stage folder
}  // namespace install_names

// What the path rules read from the outside world, gathered in one value so
// the rules themselves can be checked without touching the environment.
struct InstallEnvironment {
  std::optional<std::string> appdata;
  std::optional<std::string> localappdata;
  std::string temp_dir;
  std::optional<std::string> own_executable;
};

InstallEnvironment current_install_environment();

// Pure rules over an InstallEnvironment.
std::string launcher_data_dir_in(const InstallEnvironment& env);
// LOCALAPPDATA\Zelto (or the temporary folder's Zelto): what belongs to this
// machine alone, such as the install journal and the update lock.
std::string local_data_dir_in(const InstallEnvironment& env);
// Where the installed program is looked for, in order of preference.
std::vector<std::string> installed_program_candidates(const InstallEnvironment& env);
// The first-install target, and the folder that must be created for it (none
// when the target lies beside the launcher).
struct InstallTarget {
  std::string program_path;
  std::optional<std::string> folder_to_create;
};
InstallTarget default_install_target_in(const InstallEnvironment& env);
// The launcher's path with its extension replaced by "old.exe" (or ".old.exe"
// appended when the file name has no extension).
std::string leftover_path_for(std::string_view launcher_path);

// The operations, each reading the environment anew. None fails.

// APPDATA\Zelto (or the temporary folder's Zelto); created if missing.
std::string launcher_data_dir();
std::string config_path();
// Backup of the previous program; its "backup" folder is not created here.
std::string backup_program_path();
// zelto.exe beside the launcher, else LOCALAPPDATA\Zelto\app\zelto.exe, if it exists.
std::optional<std::string> find_installed_program();
// Where a first installation puts zelto.exe; may create LOCALAPPDATA\Zelto\app.
std::string default_install_target();
// Absent when the launcher cannot learn its own path.
std::optional<std::string> leftover_launcher_path();

}  // namespace zelto
