#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/startup_state.hpp"

namespace zelto {
class LauncherApp;
}

namespace zelto::screens {

// One state of the update window worth a screenshot: what startup hands
// over, and what the running window would have changed since.
struct ScreenState {
  std::string name;
  StartupState startup;
  bool busy = false;
  std::string status;
  float progress = 0.0f;
  std::optional<std::string> error;
};

std::vector<std::string> state_names();
std::optional<ScreenState> screen_state(std::string_view name);

// Puts the fields that the window itself changes into the application.
void apply(const ScreenState& state, LauncherApp& app);

}  // namespace zelto::screens
