/*
 * Builds the window's options, choosing its title by whether an installed program was found; every
 * other option keeps its default.
 */
#include "startup/window_setup.hpp"

namespace zelto {

WindowOptions window_options(bool installed_program_found) {
  WindowOptions options;
  options.title = installed_program_found ? "Zelto Update" : "Cài đặt Zelto";
  return options;
}

std::unique_ptr<ShellApp> create_app(GuiHost&, StartupState) { return nullptr; }

}  // namespace zelto
