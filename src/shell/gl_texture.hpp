#pragma once

#include <optional>

#include "shell/window_shell.hpp"

namespace zelto::gl {

// Uploads straight-alpha RGBA pixels as a texture of the current OpenGL
// context: linear filtering, edge clamping, no mipmaps. The handle is the
// texture name, as Dear ImGui's OpenGL backend expects it.
std::optional<void*> create_texture(const RgbaImage& image);
void destroy_texture(void* texture);

}  // namespace zelto::gl
