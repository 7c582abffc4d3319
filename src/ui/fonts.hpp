#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ImFont;

namespace zelto {

// Name under which the system font is registered with the font atlas.
inline constexpr const char* system_font_key = "zelto_system_vi";

// The text sizes the screen uses, in points. The first is the default font,
// used for every text without a size of its own (hover texts).
inline constexpr float font_sizes_pt[] = {14.0f, 20.0f, 15.5f, 15.0f, 13.5f, 13.0f, 12.5f, 12.0f};

struct FontFile {
  std::string path;
  std::string bytes;
};

// Windows system fonts in order of preference: `windir` (or "C:\Windows" when
// unset) joined with "Fonts" and segoeui.ttf, tahoma.ttf, arial.ttf.
std::vector<std::string> system_font_candidates(const std::optional<std::string>& windir);

// The first candidate whose whole content can be read and is not empty; later
// candidates are not read.
std::optional<FontFile> first_readable_font(const std::vector<std::string>& candidates);

// The fonts of the current Dear ImGui context. The toolkit rasterises each
// size separately, so every size the screen draws is built into the atlas at
// the monitor's scale.
class Fonts {
 public:
  Fonts() = default;
  explicit Fonts(std::optional<FontFile> file) : file_(std::move(file)) {}

  // Replaces the atlas contents of the current context with every size at
  // `scale`. Without a font file the toolkit's own font is used at each size.
  // The caller (the window shell) uploads the atlas again afterwards.
  void build(float scale);

  // The font built for the size nearest to `points`; the context's current
  // font before build().
  ImFont* get(float points) const;

  bool has_system_font() const { return file_.has_value(); }
  const std::optional<FontFile>& file() const { return file_; }

 private:
  std::optional<FontFile> file_;
  std::vector<std::pair<float, ImFont*>> built_;
};

// Reads the system font (WINDIR candidates, then the platform's fallbacks) and
// builds the atlas at scale 1; the toolkit's font stays when none is found.
Fonts install_system_font();

}  // namespace zelto
