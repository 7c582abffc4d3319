#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/font_file.hpp"

namespace zelto {

// The fallback font files this process has looked into. Each is read once to
// learn which characters it has: a file that has some of the characters asked
// for is handed over and stays with the window's fonts; for one that has none
// of them only the set of characters it has is kept, so that a character no
// font has, or a later text, never has every file read again.
class FallbackFontLibrary {
 public:
  using Reader = std::function<std::optional<std::string>(const std::string& path)>;

  // Reads through `reader`; the default reads the file system.
  explicit FallbackFontLibrary(Reader reader = {});

  // The library of the running process, over the real files.
  static FallbackFontLibrary& process();

  // Goes through `candidates` in order while `missing` (sorted) is not empty
  // and returns the files that have some of its characters, removing those
  // characters from it. Files that cannot be read or used, and files known
  // to lack every character still missing, are skipped without being read.
  // The caller leaves out the files it already holds.
  std::vector<FontFile> take_fallbacks(const std::vector<std::string>& candidates,
                                       std::vector<char32_t>& missing);

  // How often `path` has been read.
  int reads(const std::string& path) const;

 private:
  struct Entry {
    enum class State { handed_over, unusable, lacking } state = State::unusable;
    // For a lacking file: which code points below `coverage_limit` it has.
    std::vector<bool> has;
    int reads = 0;
  };

  Reader reader_;
  std::map<std::string, Entry> entries_;
};

// Code points from here on are taken to be in no file that lacked the
// characters asked of it: planes 3 and above hold no letters a font of the
// system's would draw.
inline constexpr char32_t coverage_limit = 0x30000;

}  // namespace zelto
