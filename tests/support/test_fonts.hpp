#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/test_env.hpp"

// Fonts of the build machine used as test data: Debian's DejaVu Sans and Noto
// Sans CJK, read natively or, under Wine, through its drive of the host's
// root folder.
namespace zelto::testing {

inline constexpr const char* dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* noto_sans_cjk =
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Where the host's file `posix_path` can be opened from this process.
std::vector<std::string> test_font_paths(const std::string& posix_path);

// The file's bytes, absent when the host lacks it.
std::optional<std::string> read_test_font(const std::string& posix_path);

// `head` followed by random bytes (always the same ones) up to `size`: a
// damaged font file.
std::string random_bytes(std::size_t size, std::string head = {});

// A Windows folder of the test's own whose Fonts folder holds the given
// files; every other font stays out of reach through WINDIR.
class FontFolder {
 public:
  FontFolder();
  std::string fonts() const;
  void put(const std::string& name, const std::string& bytes) const;

 private:
  TempFolder windir_{"ui-font-folder"};
  ScopedEnv windir_env_;
};

}  // namespace zelto::testing
