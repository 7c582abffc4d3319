#include <sodium.h>

#include <optional>
#include <string>
#include <vector>

#include "main/startup.hpp"
#include "platform/command_line.hpp"
#include "platform/library_search.hpp"
#include "update/verify/release_keys.hpp"

int main(int argc, char** argv) {
  // Before anything can load a library: none may come from beside the launcher.
  zelto::platform::restrict_library_search();
  // libsodium is started before any other call into it, the reading of the
  // built-in keys below among them. Should it fail, the signature check asks
  // again and refuses every release, so a build with keys installs nothing.
  [[maybe_unused]] const int sodium_started = sodium_init();
  std::vector<std::string> args;
  for (auto& arg : zelto::platform::command_line_arguments(argc, argv)) {
    // An argument that is not valid Unicode matches no option; leaving it
    // out changes nothing.
    if (arg) args.push_back(std::move(*arg));
  }
  return zelto::run_launcher(args, zelto::release_signing(zelto::built_in_release_key_lines()));
}
