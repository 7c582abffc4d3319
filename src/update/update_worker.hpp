#pragma once

#include <memory>
#include <string>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "update/install_gate.hpp"
#include "update/update_event.hpp"
#include "update/verify/release_keys.hpp"

namespace zelto {

struct UpdateJob {
  GitHubRelease release;
  std::string program_path;
  UpdateEvents::Sender events;
  // Held while installed files are being replaced, so the process does not
  // end in the middle of a copy.
  std::shared_ptr<InstallGate> gate;
  // The keys this build trusts; a build without keys installs unsigned
  // releases.
  ReleaseSigning signing{};
};

// Runs the whole update on the calling thread; sends exactly one terminal
// event (Finished or Failed), except when the window has already closed the
// install gate: then it stops before touching anything and sends nothing.
void run_update(UpdateJob job);

// Starts run_update on a new detached thread. Fails with the system's text
// when the thread cannot be created.
Status<> start_update_worker(UpdateJob job);

}  // namespace zelto
