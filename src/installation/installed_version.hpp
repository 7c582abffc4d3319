#pragma once

#include <optional>
#include <string>

namespace zelto {

// The installed version settled from the stored text and the program's own
// answer, and the text to store, if any.
struct VersionSettlement {
  std::string installed_version;
  std::optional<std::string> to_store;
};

// `answer` is absent when no program was found or it gave no usable answer.
VersionSettlement settle_installed_version(const std::string& stored,
                                           const std::optional<std::string>& answer);

}  // namespace zelto
