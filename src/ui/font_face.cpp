#include "ui/font_face.hpp"

#include <optional>

#include "ui/font_file_check.hpp"

// The rasteriser the toolkit itself uses, in a private copy, so that a face is
// judged by the same code that will draw it.
#if defined(_MSC_VER)
#pragma warning(push, 0)
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>
#if defined(_MSC_VER)
#pragma warning(pop)
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zelto {

namespace {

// The face as the rasteriser reads it, opened only once its tables are known
// to lie inside the file.
std::optional<stbtt_fontinfo> open_font(std::string_view data, int face) {
  const auto start = checked_face_offset(data, face);
  if (!start) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (stbtt_GetFontOffsetForIndex(bytes, face) != static_cast<int>(*start)) return std::nullopt;
  stbtt_fontinfo info{};
  if (!stbtt_InitFont(&info, bytes, static_cast<int>(*start))) return std::nullopt;
  return info;
}

}  // namespace

std::optional<float> em_size_for_line_height(std::string_view bytes, int face, float pixel_height) {
  const auto info = open_font(bytes, face);
  if (!info) return std::nullopt;
  const float scale = stbtt_ScaleForPixelHeight(&*info, pixel_height);
  const float units_per_em = stbtt_ScaleForMappingEmToPixels(&*info, 1.0f);
  if (!(scale > 0.0f) || !(units_per_em > 0.0f)) return std::nullopt;
  return scale / units_per_em;
}

bool is_usable_font(std::string_view bytes, int face) {
  return open_font(bytes, face).has_value();
}

std::vector<char32_t> glyphs_in_font(std::string_view bytes, int face,
                                     const std::vector<char32_t>& wanted) {
  std::vector<char32_t> present;
  const auto info = open_font(bytes, face);
  if (!info) return present;
  for (char32_t c : wanted) {
    if (stbtt_FindGlyphIndex(&*info, static_cast<int>(c)) != 0) present.push_back(c);
  }
  return present;
}

}  // namespace zelto
