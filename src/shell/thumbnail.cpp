/*
 * Picks one source pixel for each target pixel, so the scaling blends nothing and yields palette
 * colours only.
 */
#include "shell/thumbnail.h"

#include "icon/fit.h"
#include "icon/frame.h"
#include "icon/palette.h"

namespace shell {

std::size_t ThumbnailSide(std::uint32_t size) {
  if (size == 0 || size > kMaxThumbnailSide) return 0;
  return icon::FittedSide(size);
}

void DrawThumbnail(const gxe::GxeHeader& image, std::size_t side, std::span<std::uint32_t> pixels) {
  const icon::IconImage icon = icon::DecodeFrame(icon::FrameView(image.Game_Icon, gxe::kFrameLength));
  std::uint32_t colors[icon::kPaletteSize];
  for (std::size_t i = 0; i < icon::kPaletteSize; ++i) {
    const icon::RgbColor c = icon::IconPalette[i];
    // Red 0x12, green 0x34 and blue 0x56 pack to 0xFF123456.
    colors[i] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
  }
  for (std::size_t y = 0; y < side; ++y) {
    const std::size_t row = icon::FittedSource(y, side);
    // Rows follow each other without padding: 32-bit pixels already end on a DIB's four-byte
    // boundary.
    std::uint32_t* line = pixels.data() + y * side;
    for (std::size_t x = 0; x < side; ++x) line[x] = colors[icon.at(icon::FittedSource(x, side), row)];
  }
}

}  // namespace shell
