#pragma once

#include <string>

namespace zelto {

// A font file read whole: the toolkit draws from these bytes, so they stay
// with whoever holds the file.
struct FontFile {
  std::string path;
  std::string bytes;
};

}  // namespace zelto
