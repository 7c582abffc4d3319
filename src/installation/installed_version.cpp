/*
 * Settles the installed version from the stored text and the program's answer, and says what, if
 * anything, to write back.
 */
#include "installation/installed_version.hpp"

#include "common/text.hpp"
#include "installation/launcher_version.hpp"

namespace zelto {

VersionSettlement settle_installed_version(const std::string& stored,
                                           const std::optional<std::string>& answer) {
  if (answer) {
    // The program's own answer wins, even an empty one.
    if (*answer != stored) return {*answer, *answer};
    return {*answer, std::nullopt};
  }
  // Stored text that holds more than white space is kept untrimmed; otherwise the launcher's own
  // version is used and stored.
  if (!text::trim(stored).empty()) return {stored, std::nullopt};
  return {std::string(launcher_version), std::string(launcher_version)};
}

}  // namespace zelto
