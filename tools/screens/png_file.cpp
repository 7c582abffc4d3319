/*
 * Saves an RgbaImage to disk as a PNG through stb_image_write.
 */
#include "png_file.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace zelto::screens {

bool write_png(const std::string& path, const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Rows are read as tightly packed, four bytes per pixel.
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4) != 0;
}

}  // namespace zelto::screens
