#include "update/install/unpack.hpp"

#include "common/text.hpp"
#include "installation/install_paths.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "update/install/powershell_script.hpp"

namespace zelto {

// PowerShell's Expand-Archive, which every Windows has, rather than an archive
// reader of our own (digest.cpp says why).
Status<> unpack_package(const std::string& package_path, const std::string& unpack_dir) {
  using Out = Status<>;
  (void)platform::create_directories(unpack_dir);
  const std::string name = text::ascii_lower(platform::file_name(package_path));
  if (text::ends_with(name, ".zip")) {
    const auto run = platform::run_tool(
        "powershell", {"-NoProfile", "-Command", expand_archive_script(package_path, unpack_dir)});
    if (!run) return Out::fail(run.error().text());
    // An unpacking that stopped half-way (disk full, a locked file) can leave
    // a truncated program behind; it must never be installed.
    if (run->exit_code != 0) {
      return Out::fail(std::string(text::trim(text::from_utf8_lossy(run->std_err))));
    }
    return Out::ok({});
  }
  // A copy cut short (the temporary folder's disk full) leaves a truncated
  // program that must never be found and installed.
  const std::string program =
      platform::join_path(unpack_dir, std::string(install_names::program_file));
  if (const auto copied = platform::copy_file(package_path, program); !copied) {
    (void)platform::remove_file(program);
    return Out::fail(copied.error().text());
  }
  return Out::ok({});
}

}  // namespace zelto
