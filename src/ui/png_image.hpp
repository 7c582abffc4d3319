#pragma once

#include <optional>
#include <span>

#include "shell/window_shell.hpp"

namespace zelto {

// Decodes PNG bytes to 8-bit RGBA with straight alpha, whatever the file's own
// pixel format. Absent when the bytes are not a PNG the decoder accepts.
std::optional<RgbaImage> decode_png(std::span<const unsigned char> bytes);

}  // namespace zelto
