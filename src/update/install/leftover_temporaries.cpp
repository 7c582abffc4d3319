/*
 * Deletes files with the launcher's temporary-name pattern from folders where installed files or
 * launcher data are written through temporaries. The single-folder pass lists the folder once,
 * skips any entry whose name is unreadable or not of the pattern, and skips anything that is, or
 * might be, a directory. The two wrappers only gather folders and pass each distinct one to that
 * pass. Sameness is decided by platform::same_path rather than string equality.
 */
#include "update/install/leftover_temporaries.hpp"

#include <optional>
#include <vector>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_name.hpp"
#include "startup/install_paths.hpp"

namespace zelto {

void remove_leftover_temporaries(const std::string& folder) {
  const auto entries = platform::list_directory(folder);
  if (!entries) return;
  for (const platform::DirEntry& entry : *entries) {
    if (!entry.name_is_valid || !platform::is_temporary_name(entry.name)) continue;
    const std::string path = platform::join_path(folder, entry.name);
    // When the entry's kind cannot be read, value_or(true) treats it as a directory, so it is left
    // alone rather than risk a removal on a guess.
    if (platform::is_directory(path).value_or(true)) continue;
    (void)platform::remove_file(path);
  }
}

void remove_leftover_temporaries_of_install(const std::string& program_path) {
  const std::optional<std::string> install_dir = platform::parent_folder(program_path);
  std::optional<std::string> launcher_dir;
  if (const auto launcher = platform::own_executable_path()) {
    launcher_dir = platform::parent_folder(*launcher);
  }
  // An empty parent folder name is skipped rather than scanned.
  if (install_dir && !install_dir->empty()) remove_leftover_temporaries(*install_dir);
  // The launcher's folder is scanned only when it differs from the install folder, so a shared
  // folder is not listed twice.
  if (launcher_dir && !launcher_dir->empty() &&
      !(install_dir && platform::same_path(*install_dir, *launcher_dir))) {
    remove_leftover_temporaries(*launcher_dir);
  }
}

void remove_leftover_temporaries_of_launcher() {
  const InstallEnvironment env = current_install_environment();
  const std::string data_dir = launcher_data_dir_in(env);
  std::vector<std::string> folders{data_dir,
                                   platform::join_path(data_dir, install_names::backup_folder),
                                   local_data_dir_in(env)};
  // The launcher's own folder is also the folder of the first candidate.
  for (const std::string& program : installed_program_candidates(env)) {
    if (const auto folder = platform::parent_folder(program); folder && !folder->empty()) {
      folders.push_back(*folder);
    }
  }
  // Keeps the first of equal folders: for {A, B, A}, the third finds A at index 0 and is skipped,
  // so only A and B are scanned.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = platform::same_path(folders[i], folders[j]);
    if (!seen) remove_leftover_temporaries(folders[i]);
  }
}

}  // namespace zelto
