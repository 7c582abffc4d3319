#include "update/installer.hpp"

#include <optional>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "startup/install_paths.hpp"
#include "update/find_file_named.hpp"
#include "update/stop_running_program.hpp"

namespace zelto {
namespace {

void back_up_program(const std::string& program_path) {
  if (!platform::path_exists(program_path)) return;
  const std::string backup = backup_program_path();
  if (const auto folder = platform::parent_folder(backup)) {
    (void)platform::create_directories(*folder);
  }
  (void)platform::copy_file(program_path, backup);
}

void replace_companion(const std::string& unpack_dir, const std::string& install_dir) {
  const auto found = find_file_named(unpack_dir, install_names::companion_file);
  if (!found) return;
  (void)platform::replace_file(*found,
                               platform::join_path(install_dir, install_names::companion_file));
}

// The running launcher's file cannot be overwritten, but it can be renamed:
// it moves aside to its leftover name (deleted at the next start) and the
// new launcher takes its place.
void replace_launcher(const std::string& unpack_dir) {
  const auto found = find_file_named(unpack_dir, install_names::launcher_file);
  if (!found) return;
  const auto launcher = platform::own_executable_path();
  if (!launcher || platform::same_path(*launcher, *found)) return;
  const auto leftover = leftover_launcher_path();
  if (!leftover) return;

  (void)platform::remove_file(*leftover);
  if (!platform::rename_file(*launcher, *leftover)) return;
  if (!platform::replace_file(*found, *launcher)) {
    // Never leave the launcher's place empty: the user starts it by that path.
    (void)platform::rename_file(*leftover, *launcher);
  }
}

}  // namespace

Status<platform::OsError> install_files(const std::string& new_program,
                                        const std::string& unpack_dir,
                                        const std::string& program_path) {
  stop_running_program();
  back_up_program(program_path);

  if (const auto install_dir = platform::parent_folder(program_path)) {
    (void)platform::create_directories(*install_dir);
    replace_companion(unpack_dir, *install_dir);
    replace_launcher(unpack_dir);
  }

  return platform::replace_file(new_program, program_path);
}

}  // namespace zelto
