/*
 * Turns argv past the program name into UTF-8 texts, one slot per argument.
 */
#include "common/text.hpp"
#include "platform/command_line.hpp"

namespace zelto::platform {

std::vector<std::optional<std::string>> command_line_arguments(int argc, char** argv) {
  std::vector<std::optional<std::string>> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (text::is_valid_utf8(arg)) {
      args.emplace_back(std::move(arg));
    } else {
      // An argument that is not valid UTF-8 keeps its slot but stays empty, so it can match no
      // option.
      args.emplace_back(std::nullopt);
    }
  }
  return args;
}

}  // namespace zelto::platform
