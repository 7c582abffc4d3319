#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/font_file.hpp"

struct ImFont;

namespace zelto {

class FallbackFontLibrary;

// Name under which the system font is registered with the font atlas.
inline constexpr const char* system_font_key = "zelto_system_vi";

// The text sizes the screen uses, in points. The first is the default font,
// used for every text without a size of its own (hover texts).
inline constexpr float font_sizes_pt[] = {14.0f, 20.0f, 15.5f, 15.0f, 13.5f, 13.0f, 12.5f, 12.0f};

// The size of the release notes, the only size that needs their characters.
inline constexpr float notes_font_pt = 13.5f;

// At most this many characters of the notes get glyphs of their own beyond
// those every size has; the rest show as U+FFFD. Keeps the atlas texture
// within what every graphics device accepts, whatever the notes hold.
inline constexpr std::size_t max_notes_glyphs = 24000;

// The characters the window will draw, as sorted code points.
struct GlyphNeeds {
  // Rasterised at every size: Vietnamese with the Latin-1 and ASCII letters,
  // the punctuation block, the arrow and U+FFFD (texts that arrive later, such
  // as error messages, are written with these), and the characters of the
  // screen's texts.
  std::vector<char32_t> everywhere;
  // Rasterised at the notes' size only: the notes' characters that
  // `everywhere` lacks, at most max_notes_glyphs of them, the first ones met.
  std::vector<char32_t> notes;
  // The characters that actually occur in the texts and the notes: the ones
  // worth reading a fallback font for.
  std::vector<char32_t> written;
};

GlyphNeeds glyph_needs(const std::vector<std::string_view>& texts, std::string_view notes);

// Windows system fonts in order of preference: `windir` (or "C:\Windows" when
// unset) joined with "Fonts" and segoeui.ttf, tahoma.ttf, arial.ttf.
std::vector<std::string> system_font_candidates(const std::optional<std::string>& windir);

// Fonts that fill in characters the system font lacks: Segoe UI Symbol, then
// the CJK fonts Windows ships, from the same folder.
std::vector<std::string> fallback_font_candidates(const std::optional<std::string>& windir);

// The first candidate whose whole content can be read and is a font the
// rasteriser reads safely; later candidates are not read.
std::optional<FontFile> first_usable_font(const std::vector<std::string>& candidates);

// The fonts of the current Dear ImGui context. The toolkit rasterises each
// size separately, so every size the screen draws is built into the atlas at
// the monitor's scale, with the glyphs the window needs and no others.
class Fonts {
 public:
  Fonts() = default;
  // `main` draws every character it has; each of `fallbacks` adds the
  // characters that the fonts before it lack.
  explicit Fonts(std::optional<FontFile> main, std::vector<FontFile> fallbacks = {},
                 GlyphNeeds needs = glyph_needs({}, {}))
      : main_(std::move(main)), fallbacks_(std::move(fallbacks)), needs_(std::move(needs)) {}

  // Replaces the atlas contents of the current context with every size at
  // `scale`. Without a font file the toolkit's own font is used at each size.
  // The caller (the window shell) uploads the atlas again afterwards.
  void build(float scale);

  // Takes in the characters of a text that arrived after the fonts were
  // loaded (a progress or error message), with the fallback fonts that have
  // those the present fonts lack, found through `library` (the process's
  // when null). True when the atlas must be built again to draw the text:
  // it has a character that is new and that some font has.
  bool add_text(std::string_view text, FallbackFontLibrary* library = nullptr);

  // The font built for the size nearest to `points`; the context's current
  // font before build().
  ImFont* get(float points) const;

  bool has_system_font() const { return main_.has_value(); }
  const std::optional<FontFile>& file() const { return main_; }
  const std::vector<FontFile>& fallbacks() const { return fallbacks_; }
  const GlyphNeeds& needs() const { return needs_; }

 private:
  std::optional<FontFile> main_;
  std::vector<FontFile> fallbacks_;
  GlyphNeeds needs_;
  std::vector<std::pair<float, ImFont*>> built_;
};

// The system font (WINDIR candidates, then the platform's own) and, for the
// characters of `needs` it lacks, the fallback fonts that have them, through
// `library` (the process's when null). Only the files needed are read;
// damaged ones are skipped. Nothing is rasterised until build().
Fonts load_fonts(GlyphNeeds needs, FallbackFontLibrary* library = nullptr);

// Where fallback fonts are looked for, in order: the Windows folder's, then
// the platform's.
std::vector<std::string> fallback_search_paths();

}  // namespace zelto
