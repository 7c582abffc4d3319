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

// A flushed copy of a new file beside the file it replaces, not yet renamed.
struct PreparedFile {
  std::string copy;
  std::string target;
};

// Best effort: without a backup the installation still goes on.
void back_up_program(const std::string& program_path) {
  if (!platform::path_exists(program_path)) return;
  const std::string backup = backup_program_path();
  if (const auto folder = platform::parent_folder(backup)) {
    (void)platform::create_directories(*folder);
  }
  (void)platform::replace_file(program_path, backup);
}

std::optional<PreparedFile> prepare(const std::string& from, const std::string& target) {
  auto copy = platform::copy_beside(from, target);
  if (!copy) return std::nullopt;
  return PreparedFile{std::move(copy.value()), target};
}

std::optional<PreparedFile> prepare_companion(const std::string& unpack_dir,
                                              const std::string& install_dir) {
  const auto found = find_file_named(unpack_dir, install_names::companion_file);
  if (!found) return std::nullopt;
  return prepare(*found, platform::join_path(install_dir, install_names::companion_file));
}

std::optional<PreparedFile> prepare_launcher(const std::string& unpack_dir) {
  const auto found = find_file_named(unpack_dir, install_names::launcher_file);
  if (!found) return std::nullopt;
  const auto launcher = platform::own_executable_path();
  if (!launcher || platform::same_path(*launcher, *found)) return std::nullopt;
  return prepare(*found, *launcher);
}

}  // namespace

Status<platform::OsError> install_files(const std::string& new_program,
                                        const std::string& unpack_dir,
                                        const std::string& program_path) {
  const auto install_dir = platform::parent_folder(program_path);
  if (install_dir) (void)platform::create_directories(*install_dir);
  // Every new file is copied and flushed before anything installed changes:
  // an install folder the user cannot write to fails here, with the program
  // still running and nothing replaced, and a kill during the copies leaves
  // only temporary files, which the next start deletes.
  auto program_copy = platform::copy_beside(new_program, program_path);
  if (!program_copy) return Status<platform::OsError>::fail(program_copy.error());
  const auto companion = install_dir ? prepare_companion(unpack_dir, *install_dir) : std::nullopt;
  const auto launcher = install_dir ? prepare_launcher(unpack_dir) : std::nullopt;

  stop_running_program();
  back_up_program(program_path);
  if (companion) (void)platform::move_copy_into_place(companion->copy, companion->target);
  if (launcher) {
    if (const auto leftover = leftover_launcher_path()) {
      (void)platform::move_copy_over_running_executable(launcher->copy, launcher->target,
                                                        *leftover);
    } else {
      (void)platform::remove_file(launcher->copy);
    }
  }
  return platform::move_copy_into_place(program_copy.value(), program_path);
}

}  // namespace zelto
