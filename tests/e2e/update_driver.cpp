// Runs one update without the window, for the end-to-end tests:
//
//   zelto-update-driver RELEASE_JSON PROGRAM_PATH [--closed-gate] [--start-program]
//                       [--public-key KEY]...
//
// reads the release from a file in the release service's JSON form, starts
// the update worker on it with a real channel and prints every event as one
// JSON line. With --closed-gate the install gate is closed before the run, as
// when the window is closing. Each --public-key is a key the run trusts, as if
// the driver had been built with it. With --start-program the new program is
// started on Finished, as the window does (for the update benchmark).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/process.hpp"
#include "update/update_worker.hpp"
#include "update/verify/release_keys.hpp"

namespace {

zelto::GitHubRelease read_release(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const auto json = nlohmann::json::parse(buffer.str());
  zelto::GitHubRelease release;
  release.tag_name = json.at("tag_name").get<std::string>();
  release.body = json.value("body", "");
  release.published_at = json.value("published_at", "");
  for (const auto& asset : json.at("assets")) {
    release.assets.push_back({asset.at("name").get<std::string>(),
                              asset.at("size").get<std::uint64_t>(),
                              asset.at("browser_download_url").get<std::string>()});
  }
  return release;
}

nlohmann::json to_json(const zelto::UpdateEvent& event) {
  if (const auto* progress = std::get_if<zelto::ProgressEvent>(&event)) {
    return {{"event", "progress"},
            {"message", progress->message},
            {"fraction", static_cast<double>(progress->fraction)}};
  }
  if (const auto* finished = std::get_if<zelto::FinishedEvent>(&event)) {
    return {{"event", "finished"},
            {"program_path", finished->program_path},
            {"version", finished->version}};
  }
  return {{"event", "failed"}, {"message", std::get<zelto::FailedEvent>(event).message}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: zelto-update-driver RELEASE_JSON PROGRAM_PATH [--closed-gate] "
                 "[--start-program] [--public-key KEY]...\n");
    return 2;
  }
  auto [sender, receiver] = zelto::UpdateEvents::create();
  auto gate = std::make_shared<zelto::InstallGate>();
  std::vector<std::string_view> keys;
  bool start_program = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--closed-gate") gate->close_and_wait();
    if (arg == "--start-program") start_program = true;
    if (arg == "--public-key" && i + 1 < argc) keys.emplace_back(argv[++i]);
  }

  const auto started = zelto::start_update_worker(
      {read_release(argv[1]), argv[2], std::move(sender), gate, zelto::release_signing(keys)});
  if (!started) {
    std::fprintf(stderr, "worker not started: %s\n", started.error().c_str());
    return 1;
  }
  std::optional<zelto::UpdateEvent> event;
  while (receiver.receive(event) == zelto::UpdateEvents::Poll::message) {
    if (const auto* finished = std::get_if<zelto::FinishedEvent>(&*event);
        finished != nullptr && start_program) {
      (void)zelto::platform::start_program(finished->program_path);
    }
    std::cout << to_json(*event).dump() << std::endl;
  }
  // The worker has dropped its sender; let it leave the gate before the
  // process ends, as the window's exit does.
  gate->close_and_wait();
  return 0;
}
