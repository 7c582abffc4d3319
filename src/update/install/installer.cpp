#include "update/install/installer.hpp"

#include <optional>
#include <vector>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "startup/install_paths.hpp"
#include "update/install/find_file_named.hpp"
#include "update/install/held_files.hpp"
#include "update/install/install_transaction.hpp"
#include "update/install/stop_running_program.hpp"

namespace zelto {
namespace {

using platform::OsError;

// Best effort: without a backup the installation still goes on.
void back_up_program(const std::string& program_path) {
  if (!platform::path_exists(program_path)) return;
  const std::string backup = backup_program_path();
  if (const auto folder = platform::parent_folder(backup)) {
    (void)platform::create_directories(*folder);
  }
  (void)retry_while_held([&] { return platform::replace_file(program_path, backup); });
}

// Copies `from` beside `target` into `set`.
Status<OsError> prepare(const std::string& from, const std::string& target,
                        std::vector<SetFile>& set, const std::string& leftover = {}) {
  auto copy = platform::copy_beside(from, target);
  if (!copy) return Status<OsError>::fail(copy.error());
  set.push_back({std::move(copy.value()), target, leftover});
  return Status<OsError>::ok({});
}

Status<OsError> prepare_companion(const std::string& unpack_dir, const std::string& install_dir,
                                  std::vector<SetFile>& set) {
  const auto found = find_file_named(unpack_dir, install_names::companion_file);
  if (!found) return Status<OsError>::ok({});
  const std::string target = platform::join_path(install_dir, install_names::companion_file);
  return prepare(*found, target, set);
}

// The running launcher's old file, which the system may not let this run
// delete, ends under its old-launcher name, which the next start deletes.
Status<OsError> prepare_launcher(const std::string& unpack_dir, std::vector<SetFile>& set) {
  const auto found = find_file_named(unpack_dir, install_names::launcher_file);
  if (!found) return Status<OsError>::ok({});
  const auto launcher = platform::own_executable_path();
  const auto leftover = leftover_launcher_path();
  if (!launcher || !leftover || platform::same_path(*launcher, *found)) {
    return Status<OsError>::ok({});
  }
  return prepare(*found, *launcher, set, *leftover);
}

}  // namespace

Status<OsError> install_files(const std::string& new_program, const std::string& unpack_dir,
                              const std::string& program_path) {
  const auto install_dir = platform::parent_folder(program_path);
  if (install_dir) (void)platform::create_directories(*install_dir);
  // Every new file is copied and flushed before anything installed changes:
  // a folder the user cannot write to, or a full disk, fails here, with the
  // program still running and nothing replaced, and a kill during the copies
  // leaves only temporary files, which the next start deletes.
  std::vector<SetFile> set;
  Status<OsError> prepared = Status<OsError>::ok({});
  if (install_dir) prepared = prepare_companion(unpack_dir, *install_dir, set);
  if (prepared && install_dir) prepared = prepare_launcher(unpack_dir, set);
  // The program last: its move in completes the set.
  if (prepared) prepared = prepare(new_program, program_path, set);
  if (!prepared) {
    remove_copies(set);
    return prepared;
  }

  // A program ended by force may hold its file a moment longer; nothing is
  // waited for when none ran.
  if (stop_running_program()) wait_while_held(program_path);
  back_up_program(program_path);
  return InstallTransaction(std::move(set)).run();
}

}  // namespace zelto
