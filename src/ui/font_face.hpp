#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zelto {

// A face of a font file as the toolkit's rasteriser reads it: whether it
// opens, which characters it has and how large its letters are. The
// rasteriser is given a face only once checked_face_offset has passed it.

// Whether face `face` of `bytes` (a font file or a font collection) is a font
// whose tables all lie inside the file and that the rasteriser accepts.
bool is_usable_font(std::string_view bytes, int face = 0);

// The code points of `wanted` for which the face has a glyph; empty when the
// face is not usable.
std::vector<char32_t> glyphs_in_font(std::string_view bytes, int face,
                                     const std::vector<char32_t>& wanted);

// The em size, in pixels, of the face when its line (ascent to descent) is
// `pixel_height` high; the toolkit sizes fonts by their line, so a fallback
// given the main font's em size draws its letters as large as the main
// font's. Absent when the face is not usable.
std::optional<float> em_size_for_line_height(std::string_view bytes, int face, float pixel_height);

}  // namespace zelto
