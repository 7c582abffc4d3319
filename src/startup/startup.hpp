#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// The launcher's own version, taken as installed when nothing else is known.
inline constexpr std::string_view launcher_version = "0.2.3";
// The name the window shell gets, whatever the window's title.
inline constexpr std::string_view app_name = "Zelto Update";

// True when "--preview-ui" or "--preview" is among the arguments (exact,
// case-sensitive); every other argument is ignored.
bool is_preview(const std::vector<std::string>& args);

// The installed version settled from the stored text and the program's own
// answer, and the text to store, if any.
struct VersionSettlement {
  std::string installed_version;
  std::optional<std::string> to_store;
};
// `answer` is absent when no program was found or it gave no usable answer.
VersionSettlement settle_installed_version(const std::string& stored,
                                           const std::optional<std::string>& answer);

// The whole start: clean-up, installed version, release query, then either
// the installed program is started or the window opens. `args` excludes the
// program name; arguments that are not valid Unicode are left out. Returns the
// process exit code.
int run_launcher(const std::vector<std::string>& args);

}  // namespace zelto
