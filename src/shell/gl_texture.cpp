/*
 * Uploads an RgbaImage as a 2D texture and returns its name disguised as a pointer, then deletes
 * that name again on request; the previous texture binding is restored either way.
 */
#include "shell/gl_texture.hpp"

#include <GL/gl.h>

#include <cstdint>

namespace zelto::gl {

std::optional<void*> create_texture(const RgbaImage& image) {
  const auto expected = static_cast<std::size_t>(image.width) * image.height * 4;
  // Rejects images whose pixel buffer is shorter than width times height times 4; a 2 by 3 image
  // needs at least 24 bytes.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < expected) return std::nullopt;

  GLint previous = 0;
  // The binding in effect before the upload is saved here and restored below, so the caller's GL
  // state is left as it was.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return std::nullopt;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  // Any pending GL error, including one raised earlier by other code, fails the upload and frees
  // the new texture.
  const bool failed = glGetError() != GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (failed) {
    glDeleteTextures(1, &texture);
    return std::nullopt;
  }
  // The texture name travels as a pointer-sized integer; destroy_texture reverses the cast.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture));
}

void destroy_texture(void* texture) {
  const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
  // A zero name is ignored, so destroying a null handle does nothing.
  if (name != 0) glDeleteTextures(1, &name);
}

}  // namespace zelto::gl
