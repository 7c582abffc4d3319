#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// The text of the message box shown when the window fails and nothing could
// be started; followed by the shell's own description.
inline constexpr std::string_view window_failure_text = "Không mở được cửa sổ của Zelto Launcher.";

// What a start does once the window shell has failed with `error`: the user
// must not be left with nothing. `program` (the installed program, when the
// window was to offer an update over it) is started as a start with nothing
// newer would; then the "Error: " line goes to standard error, and when
// nothing runs, a message box under `title` tells the user. Returns the exit
// code, 1.
int after_window_failure(const std::string& error, const std::optional<std::string>& program,
                         const std::string& title);

}  // namespace zelto
