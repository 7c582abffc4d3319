/*
 * Makes an HICON from RGBA pixels. The image is box-scaled to a square of the requested size in
 * BGRA order and copied into a top-down 32-bit DIB section with alpha. That bitmap is paired with
 * a blank monochrome mask and passed to CreateIconIndirect, after which both bitmaps are deleted.
 */
#include "shell/win32_icon.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelto::win32 {
namespace {

// Box filter: each target pixel averages the source pixels it covers,
// weighted by alpha so transparent pixels lend no colour to the edges.
std::vector<unsigned char> scaled_bgra(const RgbaImage& image, int size) {
  std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    // Source rows y0 to y1 covered by target row y. Scaling height 48 to 16 gives row 5 rows 15 to
    // 18. Scaling 8 to 16 gives row 4 rows 2 to 2, which max widens to one row.
    const int y0 = y * image.height / size;
    const int y1 = std::max(y0 + 1, (y + 1) * image.height / size);
    for (int x = 0; x < size; ++x) {
      const int x0 = x * image.width / size;
      const int x1 = std::max(x0 + 1, (x + 1) * image.width / size);
      std::uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const unsigned char* p =
              &image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
          // Colour sums are weighted by alpha and kept in 64 bits.
          r += std::uint64_t{p[0]} * p[3];
          g += std::uint64_t{p[1]} * p[3];
          b += std::uint64_t{p[2]} * p[3];
          a += p[3];
          ++count;
        }
      }
      unsigned char* q = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      // Dividing by the alpha sum undoes the weighting, and a fully transparent block becomes
      // black. Red and blue swap places here.
      q[0] = static_cast<unsigned char>(a ? b / a : 0);
      q[1] = static_cast<unsigned char>(a ? g / a : 0);
      q[2] = static_cast<unsigned char>(a ? r / a : 0);
      // Alpha is the plain mean: an opaque and a transparent pixel give 127, with the opaque
      // pixel's colour.
      q[3] = static_cast<unsigned char>(a / count);
    }
  }
  return out;
}

}  // namespace

HICON icon_from_rgba(const RgbaImage& image, int size) {
  const auto needed = static_cast<std::size_t>(image.width) * image.height * 4;
  // Rejects empty sizes and pixel buffers shorter than width × height × 4.
  if (image.width <= 0 || image.height <= 0 || size <= 0 || image.pixels.size() < needed)
    return nullptr;
  const std::vector<unsigned char> bgra = scaled_bgra(image, size);

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  header.bV5Height = -size;  // top row first
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // These masks match the bytes written above: blue, green, red, alpha in a little-endian pixel.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  // The screen DC only serves CreateDIBSection and is released at once.
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  std::copy(bgra.begin(), bgra.end(), static_cast<unsigned char*>(bits));
  // A 32-bit colour bitmap with alpha makes the mask unused, but one must exist.
  const std::vector<unsigned char> mask_bits(static_cast<std::size_t>((size + 15) / 16) * 2 * size);
  // Mask rows are padded to 16 bits: size 24 gives (24 + 15) / 16 × 2 = 4 bytes a row.
  HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  // Both bitmaps are deleted whether or not the icon was made.
  if (mask) DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

}  // namespace zelto::win32
