// The images built into the program, decoded.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "icon_png.hpp"
#include "logo_png.hpp"
#include "ui/png_image.hpp"

namespace zelto {
namespace {

const unsigned char* pixel(const RgbaImage& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST(BuiltInImages, DecodeToTheBadge) {
  for (const auto& [bytes, size] :
       {std::pair{assets::icon_png(), 256}, std::pair{assets::logo_png(), 128}}) {
    const auto image = decode_png(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, size);
    EXPECT_EQ(image->height, size);
    ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(size) * size * 4);
    EXPECT_EQ(pixel(*image, 0, 0)[3], 0) << "transparent corner";
    // Inside the rim, between the orbits: the orange disc.
    const unsigned char* orange = pixel(*image, size / 2, size * 9 / 100);
    EXPECT_EQ(orange[0], 255);
    EXPECT_EQ(orange[1], 174);
    EXPECT_EQ(orange[2], 78);
    EXPECT_EQ(orange[3], 255);
    // The monogram at the centre is black.
    const unsigned char* centre = pixel(*image, size / 2, size / 2);
    EXPECT_LT(centre[0] + centre[1] + centre[2], 60);
  }
}

TEST(BuiltInImages, NonPngBytesAreRefused) {
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(decode_png(junk));
  EXPECT_FALSE(decode_png({}));
}

}  // namespace
}  // namespace zelto
