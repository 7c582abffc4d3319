#include "main/startup.hpp"

#include "installation/install_paths.hpp"
#include "installation/launcher_config.hpp"
#include "main/preview_option.hpp"
#include "main/start_answers.hpp"
#include "main/start_decision.hpp"
#include "main/window_failure.hpp"
#include "main/window_setup.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "release/release_query.hpp"
#include "shell/window_shell.hpp"
#include "ui/startup_state.hpp"
#include "update/install/install_transaction.hpp"
#include "update/install/leftover_temporaries.hpp"
#include "update/update_lock.hpp"

namespace zelto {

namespace {

// A self-replacement leaves the old launcher beside the new one; it cannot
// delete itself while running, so the next start does.
void remove_leftover_launcher() {
  const auto leftover = leftover_launcher_path();
  if (leftover && platform::path_exists(*leftover)) (void)platform::remove_file(*leftover);
}

}  // namespace

int run_launcher(const std::vector<std::string>& args, const ReleaseSigning& signing) {
  // The launcher's own path, learnt before anything can rename over its file.
  (void)platform::own_executable_path();
  // What an interrupted run left is, while another window runs an update,
  // that run's work in flight: its journal, its files set aside, its copies.
  (void)unless_an_update_runs([] {
    // First the change a kill interrupted. While it cannot be settled (a file
    // held past the patience), what lies about belongs to it: nothing goes.
    if (!finish_interrupted_set_change()) return;
    remove_leftover_launcher();
    remove_leftover_temporaries_of_launcher();
  });
  const bool preview = is_preview(args);
  const std::optional<std::string> installed_program = find_installed_program();
  const LauncherConfig config = load_config();

  StartDecision decision =
      decide_start(config.installed_version, gather_start_answers(installed_program), preview);
  if (decision.version.to_store) save_config(*decision.version.to_store);
  const std::string& installed_version = decision.version.installed_version;
  std::optional<GitHubRelease> release = std::move(decision.release);
  if (decision.path == StartPath::hand_over) {
    // Nothing newer is known: hand over to the installed program and never
    // show a window. Should it not start, the window offers what is known.
    if (installed_program && platform::start_program(*installed_program)) return 0;
    release = fetch_latest_release();
  }

  StartupState state{installed_version, installed_program, std::move(release), preview, signing};
  const WindowOptions options = window_options(installed_program.has_value());
  const Status<> shown = run_window(std::string(app_name), options, [&state](GuiHost& host) {
    return create_app(host, std::move(state));
  });
  if (!shown) {
    // The program goes on as it would have without the offer; not after a
    // hand-over that just failed, and never in preview mode.
    const bool offered_over_program = decision.path == StartPath::open_window && !preview;
    return after_window_failure(
        shown.error(), offered_over_program ? installed_program : std::nullopt, options.title);
  }
  return 0;
}

}  // namespace zelto
