/*
 * Reads the current OpenGL context's back buffer into an RgbaImage with the top row first and
 * every alpha byte set to 255; a zero or negative size gives an empty image.
 */
#include "shell/gl_readback.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

namespace zelto::gl {

RgbaImage read_back_buffer(int width, int height) {
  RgbaImage image;
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> bottom_up(row * height);
  glReadBuffer(GL_BACK);
  // Packing alignment 1 keeps rows tightly packed at width times 4 bytes, matching the row size
  // the copy below assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());

  image.pixels.resize(bottom_up.size());
  for (int y = 0; y < height; ++y) {
    // OpenGL returns the bottom row first, so rows are flipped: with height 3, output row 0 comes
    // from stored row 2.
    const auto* src = bottom_up.data() + row * (height - 1 - y);
    std::copy(src, src + row, image.pixels.data() + row * y);
  }
  // Blending leaves partial alpha in the buffer; the window itself is opaque.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace zelto::gl
