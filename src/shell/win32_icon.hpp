#pragma once

#include <windows.h>

#include "shell/window_shell.hpp"

namespace zelto::win32 {

// An icon of `size` × `size` pixels from straight-alpha RGBA pixels, scaled
// down by averaging when the image is larger. Null when it cannot be made.
// The caller destroys it with DestroyIcon.
HICON icon_from_rgba(const RgbaImage& image, int size);

}  // namespace zelto::win32
