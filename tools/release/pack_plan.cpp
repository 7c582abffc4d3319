/*
 * Turns the version and file arguments into a PackPlan without reading any file. The version goes
 * through bare_version and parse_version and must print back identically as major.minor.patch.
 * Each file's base name must match one of the three installed names, ignoring ASCII case, and is
 * stored under its canonical spelling inside the single folder "zelto-VERSION". A name given
 * twice, or a plan without the program file, is refused.
 */
#include "pack_plan.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "common/text.hpp"
#include "installation/install_paths.hpp"
#include "installation/version.hpp"
#include "platform/paths.hpp"

namespace zelto::release_tool {
namespace {

constexpr std::array<std::string_view, 3> installed_names = {
    install_names::program_file, install_names::companion_file, install_names::launcher_file};

// Returns the table's own spelling, so "ZELTO.exe" is stored in the archive as the launcher spells
// it.
std::optional<std::string_view> launcher_name_for(std::string_view name) {
  for (const std::string_view known : installed_names) {
    if (text::equals_ignore_ascii_case(name, known)) return known;
  }
  return std::nullopt;
}

}  // namespace

Result<PackPlan> plan_package(std::string_view version, const std::vector<std::string>& files) {
  using Out = Result<PackPlan>;
  PackPlan plan;
  plan.version = bare_version(version);
  // The launcher's own reading must give back exactly what was written, so
  // the tag, the folder and the version the launcher records all agree.
  const ReleaseVersion parsed = parse_version(plan.version);
  // Round trip example: "v0.2.4" becomes "0.2.4", which rebuilds as "0.2.4" and passes; "0.02.4"
  // rebuilds as "0.2.4", differs, and is refused.
  const std::string canonical = std::to_string(parsed.major) + "." + std::to_string(parsed.minor) +
                                "." + std::to_string(parsed.patch);
  // A parse equal to a default-constructed ReleaseVersion is refused even if its text round-trips.
  if (plan.version != canonical || parsed == ReleaseVersion{}) {
    return Out::fail("refusing version \"" + std::string(version) +
                     "\": give three numbers, such as 0.2.4, without leading zeros or labels");
  }
  plan.folder = "zelto-" + plan.version;

  for (const std::string& file : files) {
    const std::string_view given = platform::file_name(file);
    const auto name = launcher_name_for(given);
    if (!name) {
      return Out::fail("refusing \"" + file + "\": the launcher installs only zelto.exe, " +
                       "zelto-cli.exe and zelto-launcher.exe (letter case aside)");
    }
    // Compares canonical names, so "bin/zelto.exe" and "ZELTO.EXE" count as the same file.
    for (const PackEntry& entry : plan.entries) {
      if (platform::file_name(entry.entry_name) == *name) {
        return Out::fail("refusing \"" + file + "\": " + std::string(*name) +
                         " is given twice (\"" + entry.source + "\")");
      }
    }
    plan.entries.push_back({file, plan.folder + "/" + std::string(*name)});
  }
  // Exact comparison suffices here because every entry name already carries the canonical
  // spelling.
  const bool has_program =
      std::any_of(plan.entries.begin(), plan.entries.end(), [&](const auto& e) {
        return platform::file_name(e.entry_name) == install_names::program_file;
      });
  if (!has_program) {
    return Out::fail(
        "refusing: zelto.exe is missing; the launcher installs nothing from a "
        "package without it");
  }
  return Out::ok(std::move(plan));
}

}  // namespace zelto::release_tool
