// PNG pictures for the thumbnail command and the application icons.
//
// The compression and the file form come from stb_image_write (Debian's
// libstb-dev); this file only feeds it pixels and collects the bytes in
// memory, so that the caller writes the file through the project's own file
// routines and the picture appears whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "icon/frame.h"

namespace cli {

// An 8-bit RGB picture, rows top first, three bytes a pixel.
struct RgbPicture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The icon image in IconPalette colours, each icon pixel drawn as a block of
// scale x scale picture pixels: scaled by whole pixels, no smoothing, so the
// edges stay as crisp as the 32 x 32 original. scale must be at least 1.
RgbPicture ScaleUp(const icon::IconImage& image, std::size_t scale);

// The picture that fits a square of side `size` (icon::FittedSide): the icon
// scaled up by the largest whole factor that fits, or, for a size below 32,
// shrunk to size x size by taking, for each picture pixel, the icon pixel
// under its centre, so that every pixel still has a palette colour.
RgbPicture FitToSize(const icon::IconImage& image, std::size_t size);

// The bytes of a PNG file holding the picture (8-bit RGB, no interlacing).
// Empty when the encoder fails (it can only run out of memory).
std::vector<std::uint8_t> EncodePng(const RgbPicture& picture);

}  // namespace cli
