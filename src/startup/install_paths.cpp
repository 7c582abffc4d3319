/*
 * Turns an InstallEnvironment into the launcher's paths. The functions ending in `_in` are pure
 * rules over a given environment value. The operations without arguments gather a fresh
 * environment through current_install_environment on every call and apply the same rules. When
 * APPDATA or LOCALAPPDATA is unset, the temporary folder stands in for it. launcher_data_dir and
 * default_install_target also create folders and ignore any failure to do so.
 */
#include "startup/install_paths.hpp"

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto {

namespace {

// The folder of the launcher's executable, when its path is known and has one.
std::optional<std::string> launcher_folder(const InstallEnvironment& env) {
  if (!env.own_executable) return std::nullopt;
  return platform::parent_folder(*env.own_executable);
}

std::string local_app_folder(std::string_view base) {
  return platform::join_path(platform::join_path(base, install_names::data_folder),
                             install_names::app_folder);
}

}  // namespace

InstallEnvironment current_install_environment() {
  InstallEnvironment env;
  // An unset variable stays absent here; the rules below then fall back to temp_dir.
  env.appdata = platform::get_env("APPDATA");
  env.localappdata = platform::get_env("LOCALAPPDATA");
  env.temp_dir = platform::temp_dir();
  env.own_executable = platform::own_executable_path();
  return env;
}

std::string launcher_data_dir_in(const InstallEnvironment& env) {
  // With appdata absent and temp_dir "T", this yields join_path("T", "Zelto").
  return platform::join_path(env.appdata ? *env.appdata : env.temp_dir, install_names::data_folder);
}

std::string local_data_dir_in(const InstallEnvironment& env) {
  return platform::join_path(env.localappdata ? *env.localappdata : env.temp_dir,
                             install_names::data_folder);
}

std::vector<std::string> installed_program_candidates(const InstallEnvironment& env) {
  std::vector<std::string> candidates;
  // The launcher's own folder comes first, so a program beside the launcher wins over the
  // LOCALAPPDATA copy in find_installed_program.
  if (const auto folder = launcher_folder(env)) {
    candidates.push_back(platform::join_path(*folder, install_names::program_file));
  }
  // Unlike default_install_target_in, this has no temporary-folder fallback: without LOCALAPPDATA,
  // only the launcher's folder is searched.
  if (env.localappdata) {
    candidates.push_back(
        platform::join_path(local_app_folder(*env.localappdata), install_names::program_file));
  }
  return candidates;
}

InstallTarget default_install_target_in(const InstallEnvironment& env) {
  // The launcher's folder already exists, so nothing needs creating; the LOCALAPPDATA app folder
  // is used only when the launcher's path is unknown.
  if (const auto folder = launcher_folder(env)) {
    return {platform::join_path(*folder, install_names::program_file), std::nullopt};
  }
  const std::string app = local_app_folder(env.localappdata ? *env.localappdata : env.temp_dir);
  return {platform::join_path(app, install_names::program_file), app};
}

std::string leftover_path_for(std::string_view launcher_path) {
  const std::string_view name = platform::file_name(launcher_path);
  // Everything before the name, including its trailing separator, is kept. For example,
  // "C:\x\zelto-launcher.exe" gives folder "C:\x\" and stem "zelto-launcher", so the result is
  // "C:\x\zelto-launcher.old.exe".
  const std::string_view folder = launcher_path.substr(0, launcher_path.size() - name.size());
  const std::size_t dot = name.rfind('.');
  // A dot that opens the name (".hidden") does not start an extension.
  const std::string_view stem =
      dot != std::string_view::npos && dot > 0 ? name.substr(0, dot) : name;
  std::string result(folder);
  result += stem;
  result += '.';
  result += install_names::leftover_extension;
  return result;
}

std::string launcher_data_dir() {
  const std::string dir = launcher_data_dir_in(current_install_environment());
  (void)platform::create_directories(dir);  // a failure shows later as a missing file
  return dir;
}

std::string config_path() {
  return platform::join_path(launcher_data_dir(), install_names::config_file);
}

std::string backup_program_path() {
  return platform::join_path(platform::join_path(launcher_data_dir(), install_names::backup_folder),
                             install_names::backup_program_file);
}

std::optional<std::string> find_installed_program() {
  // The environment is read once for the whole search, and the first existing candidate wins.
  for (const std::string& candidate : installed_program_candidates(current_install_environment())) {
    if (platform::path_exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string default_install_target() {
  const InstallTarget target = default_install_target_in(current_install_environment());
  // The folder is created before the path is returned so that the installer can write into it; a
  // failure surfaces only when that write fails.
  if (target.folder_to_create) (void)platform::create_directories(*target.folder_to_create);
  return target.program_path;
}

std::optional<std::string> leftover_launcher_path() {
  const auto own = platform::own_executable_path();
  if (!own) return std::nullopt;
  return leftover_path_for(*own);
}

}  // namespace zelto
