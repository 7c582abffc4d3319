#pragma once

#include <string>

#include "shell/window_shell.hpp"

namespace zelto::screens {

// Writes the pixels as an RGBA PNG file; false when the file cannot be written.
bool write_png(const std::string& path, const RgbaImage& image);

}  // namespace zelto::screens
