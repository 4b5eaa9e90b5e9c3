// Mapping true-colour pictures onto the icon palette.
//
// An imported picture rarely uses the palette's colours alone, so each pixel
// is given the palette index whose colour looks closest. "Looks" is measured
// in Oklab, a colour space built so that equal distances are roughly equal
// visible differences: plain RGB distance overrates differences in green and
// in bright colours and picks visibly wrong neighbours in dark blues and
// greys. A colour that is in the palette always maps to its own index, so a
// frame exported as a bitmap and imported again comes back byte for byte
// (every palette colour is distinct, so that index is unique).
//
// Error diffusion (Floyd-Steinberg) spreads each pixel's error onto its
// unvisited neighbours. The error is kept in linear light, where averaging is
// physically meaningful, so that a dithered area's average colour stays close
// to the original's; the nearest colour for the corrected value is still
// chosen in Oklab. Pixels whose colour is already in the palette stay exact:
// they take no error from their neighbours and pass none on, so drawn lines
// and flat areas of palette colours never pick up noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "icon/frame.h"
#include "icon/palette.h"

namespace icon {

struct OklabColor {
  double lightness = 0;  // L: 0 for black, 1 for white
  double a = 0;          // green (-) to red (+)
  double b = 0;          // blue (-) to yellow (+)
};

// An 8-bit sRGB colour in Oklab.
OklabColor ToOklab(RgbColor color);

// A linear-light RGB colour (each part 0 to 1) in Oklab.
OklabColor LinearToOklab(double red, double green, double blue);

// An 8-bit sRGB component in linear light, 0 to 1.
double SrgbToLinear(std::uint8_t component);

// The Oklab colours of IconPalette, worked out once.
const std::array<OklabColor, kPaletteSize>& PaletteOklab();

// How far apart two colours look: the Oklab distance times 100, so that 1 is
// about the smallest difference people notice side by side.
double PerceivedDifference(const OklabColor& x, const OklabColor& y);

// The palette index of a colour that is in the palette, or -1.
int ExactPaletteIndex(RgbColor color);

// The palette index whose colour is nearest in Oklab (the lowest such index
// on a tie; a palette colour is its own nearest).
std::uint8_t NearestPaletteIndex(const OklabColor& color);

struct RgbaColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

// A 32 x 32 picture as an image reader gives it: rows top first, each row
// left to right.
using RgbaPicture = std::array<RgbaColor, kFrameLength>;

struct MappingOptions {
  // The index a fully transparent pixel (alpha 0) takes. Pixels with any
  // other alpha are mapped by their colour; the icon has no transparency.
  std::uint8_t transparentIndex = 0;
  bool dither = false;
};

struct MappingReport {
  IconImage image;
  std::size_t exactPixels = 0;        // opaque pixels whose colour is a palette colour
  std::size_t transparentPixels = 0;  // pixels with alpha 0
  // Over all pixels that are not transparent (the exact ones counting 0),
  // how far the chosen colour is from the picture's, as PerceivedDifference;
  // 0 when every pixel is transparent.
  double meanError = 0;
  double largestError = 0;
};

MappingReport MapPicture(const RgbaPicture& picture, const MappingOptions& options);

}  // namespace icon
