#include "shell/window_shell.hpp"

// Placeholder until the window shells land.
namespace zelto {
Status<> run_window(const std::string&, const WindowOptions&, const CreateApp&) {
  return Status<>::fail("window shell not built");
}
}  // namespace zelto
