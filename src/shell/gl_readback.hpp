#pragma once

#include "shell/window_shell.hpp"

namespace zelto::gl {

// The back buffer of the current OpenGL context as opaque RGBA pixels, top
// row first. Call after rendering and before swapping buffers.
RgbaImage read_back_buffer(int width, int height);

}  // namespace zelto::gl
