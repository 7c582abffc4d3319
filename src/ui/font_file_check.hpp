#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelto {

// Font files come from the user's system and may be damaged: truncated,
// overwritten with text, or not fonts at all. The toolkit's rasteriser trusts
// the offsets inside a font without comparing them with the file's length, so
// every file is checked here before the rasteriser reads it.

// Where face `face` of `bytes` (a font file or a font collection) starts,
// when every part of the face that the rasteriser reads lies inside the file:
// the table directory and each table it lists, the character map the
// rasteriser will choose, the glyph index and the horizontal metrics. Absent
// otherwise, and when the bytes hold no such face.
std::optional<std::uint32_t> checked_face_offset(std::string_view bytes, int face);

}  // namespace zelto
