// What a thumbnail of a GXE file must show, worked out from the file's layout
// alone: for each thumbnail pixel the icon pixel under its centre, whose
// colour index is frame 0's byte for that column (bytes run column by
// column, from the bottom pixel up), shown in its palette colour (RRRGGGBB).
#pragma once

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

}  // namespace shell_testing
