// What a thumbnail of a GXE file must show, worked out from the file's layout
// alone: for each thumbnail pixel the icon pixel under its centre, whose
// colour index is frame 0's byte for that column (bytes run column by
// column, from the bottom pixel up), shown in its palette colour (RRRGGGBB);
// and what a thumbnail bitmap does show.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "icon/palette.h"

namespace shell_testing {

// The thumbnail of side `side` of the file whose bytes these are, as
// 0xAARRGGBB pixels, top row first, each opaque.
inline std::vector<std::uint32_t> ExpectedThumbnail(const std::vector<std::uint8_t>& file, std::size_t side) {
  std::vector<std::uint32_t> pixels(side * side);
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      const std::size_t column = (2 * x + 1) * 32 / (2 * side);
      const std::size_t row = (2 * y + 1) * 32 / (2 * side);
      const icon::RgbColor c = icon::PaletteColor(file[132 + column * 32 + (31 - row)]);
      pixels[y * side + x] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
  }
  return pixels;
}

// The pixels of a bitmap as anyone reads them from it, top row first
// (whichever way the bitmap keeps its rows), 0xAARRGGBB; empty when the
// bitmap cannot be read.
inline std::vector<std::uint32_t> TopDownPixels(HBITMAP bitmap) {
  BITMAP shape{};
  if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shape.bmWidth) * static_cast<std::size_t>(shape.bmHeight));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != shape.bmHeight) pixels.clear();
  return pixels;
}

}  // namespace shell_testing
