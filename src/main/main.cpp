#include <optional>
#include <string>
#include <vector>

#include "main/startup.hpp"
#include "platform/command_line.hpp"
#include "update/release_keys.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (auto& arg : zelto::platform::command_line_arguments(argc, argv)) {
    // An argument that is not valid Unicode matches no option; leaving it
    // out changes nothing.
    if (arg) args.push_back(std::move(*arg));
  }
  return zelto::run_launcher(args, zelto::release_signing(zelto::built_in_release_key_lines()));
}
