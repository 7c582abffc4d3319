#pragma once

#include <memory>

#include "shell/window_shell.hpp"
#include "ui/startup_state.hpp"

namespace zelto {

// The window's options: title by whether a program is installed, sizes, and
// the built-in icon.
WindowOptions window_options(bool installed_program_found);

// The shell's creation step: installs the font and the colour scheme and
// builds the application object from what startup found.
std::unique_ptr<ShellApp> create_app(GuiHost& host, StartupState state);

}  // namespace zelto
