/*
 * Turns a 32 x 32 picture into palette indices and reports how far the colours had to move.
 * MapPicture takes each pixel through up to three steps: a transparent one gets the fixed index,
 * an exact palette colour gets its own, and the rest go through linear light and Oklab to the
 * nearest entry. When dithering, what that choice missed is carried to later pixels, so the result
 * depends on the order of the walk. The palette's linear and Oklab forms are tables built from
 * IconPalette on first use and shared by all later calls.
 */
#include "icon/color_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace icon {
namespace {

struct LinearColor {
  double red = 0;
  double green = 0;
  double blue = 0;
};

LinearColor ToLinear(RgbColor color) {
  return {SrgbToLinear(color.red), SrgbToLinear(color.green), SrgbToLinear(color.blue)};
}

// The local static is filled once, on the first call, and the language makes that safe between
// threads. The returned reference stays valid until the program ends.
const std::array<LinearColor, kPaletteSize>& PaletteLinear() {
  static const std::array<LinearColor, kPaletteSize> linear = [] {
    std::array<LinearColor, kPaletteSize> table{};
    for (std::size_t i = 0; i < kPaletteSize; ++i) table[i] = ToLinear(IconPalette[i]);
    return table;
  }();
  return linear;
}

// Leaves out the square root, which does not change which of two distances is smaller;
// PerceivedDifference adds it where the real distance is reported.
double Squared(const OklabColor& x, const OklabColor& y) {
  const double dl = x.lightness - y.lightness, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}

}  // namespace

double SrgbToLinear(std::uint8_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

OklabColor LinearToOklab(double red, double green, double blue) {
  // Björn Ottosson's matrices: linear sRGB to cone responses, a cube root
  // for the eye's compression, then to lightness and the two opponent axes.
  const double l = std::cbrt(0.4122214708 * red + 0.5363325363 * green + 0.0514459929 * blue);
  const double m = std::cbrt(0.2119034982 * red + 0.6806995451 * green + 0.1073969566 * blue);
  const double s = std::cbrt(0.0883024619 * red + 0.2817188376 * green + 0.6299787005 * blue);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

OklabColor ToOklab(RgbColor color) {
  const LinearColor linear = ToLinear(color);
  return LinearToOklab(linear.red, linear.green, linear.blue);
}

const std::array<OklabColor, kPaletteSize>& PaletteOklab() {
  static const std::array<OklabColor, kPaletteSize> oklab = [] {
    std::array<OklabColor, kPaletteSize> table{};
    for (std::size_t i = 0; i < kPaletteSize; ++i) table[i] = ToOklab(IconPalette[i]);
    return table;
  }();
  return oklab;
}

double PerceivedDifference(const OklabColor& x, const OklabColor& y) { return 100.0 * std::sqrt(Squared(x, y)); }

int ExactPaletteIndex(RgbColor color) {
  // Each channel's level picks its bits; a value that is no level of its
  // channel is no palette colour.
  const auto level = [](auto& levels, std::uint8_t value) {
    const auto it = std::find(levels.begin(), levels.end(), value);
    return it == levels.end() ? -1 : static_cast<int>(it - levels.begin());
  };
  const int red = level(kRedGreenLevels, color.red);
  const int green = level(kRedGreenLevels, color.green);
  const int blue = level(kBlueLevels, color.blue);
  if (red < 0 || green < 0 || blue < 0) return -1;
  // Red takes bits 5 to 7, green 2 to 4 and blue 0 and 1, so levels 3, 1 and 2 give 96 + 4 + 2 =
  // 102. This must stay in step with the order of IconPalette, or exact colours would map to wrong
  // entries.
  return (red << 5) | (green << 2) | blue;
}

std::uint8_t NearestPaletteIndex(const OklabColor& color) {
  const auto& palette = PaletteOklab();
  std::size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    const double distance = Squared(color, palette[i]);
    // The strict comparison keeps the first of equal entries, which gives the lowest index on a
    // tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

MappingReport MapPicture(const RgbaPicture& picture, const MappingOptions& options) {
  MappingReport report;
  // Error carried to each pixel while dithering, in linear light.
  std::array<LinearColor, kFrameLength> carried{};
  double errorSum = 0;
  std::size_t opaquePixels = 0;

  for (std::size_t row = 0; row < kIconSide; ++row) {
    // Serpentine order: every other row runs right to left, so that the
    // error does not always drift the same way and draw diagonal streaks.
    const bool leftward = options.dither && row % 2 == 1;
    for (std::size_t step = 0; step < kIconSide; ++step) {
      const std::size_t column = leftward ? kIconSide - 1 - step : step;
      const RgbaColor& pixel = picture[row * kIconSide + column];
      if (pixel.alpha == 0) {
        report.image.at(column, row) = options.transparentIndex;
        ++report.transparentPixels;
        continue;
      }
      ++opaquePixels;
      const RgbColor color{pixel.red, pixel.green, pixel.blue};
      if (const int exact = ExactPaletteIndex(color); exact >= 0) {
        report.image.at(column, row) = static_cast<std::uint8_t>(exact);
        ++report.exactPixels;
        continue;
      }
      LinearColor wanted = ToLinear(color);
      if (options.dither) {
        const LinearColor& error = carried[row * kIconSide + column];
        // Carried error can push a channel outside 0 to 1. The residual below is taken from the
        // clamped value, so the excess is dropped rather than passed on and built up.
        wanted.red = std::clamp(wanted.red + error.red, 0.0, 1.0);
        wanted.green = std::clamp(wanted.green + error.green, 0.0, 1.0);
        wanted.blue = std::clamp(wanted.blue + error.blue, 0.0, 1.0);
      }
      const std::uint8_t index = NearestPaletteIndex(LinearToOklab(wanted.red, wanted.green, wanted.blue));
      report.image.at(column, row) = index;
      // Measured from the picture's own colour, not from the corrected one, so with dithering the
      // report includes the shifts that dithering causes.
      const double difference = PerceivedDifference(ToOklab(color), PaletteOklab()[index]);
      errorSum += difference;
      report.largestError = std::max(report.largestError, difference);

      if (!options.dither) continue;
      const LinearColor& chosen = PaletteLinear()[index];
      const LinearColor residual{wanted.red - chosen.red, wanted.green - chosen.green, wanted.blue - chosen.blue};
      // Floyd-Steinberg weights, mirrored on leftward rows: 7/16 ahead,
      // 3/16 below behind, 5/16 below, 1/16 below ahead.
      const auto spread = [&](std::ptrdiff_t ahead, std::size_t down, double weight) {
        const std::ptrdiff_t x = static_cast<std::ptrdiff_t>(column) + (leftward ? -ahead : ahead);
        const std::size_t y = row + down;
        if (x < 0 || x >= static_cast<std::ptrdiff_t>(kIconSide) || y >= kIconSide) return;
        LinearColor& target = carried[y * kIconSide + static_cast<std::size_t>(x)];
        target.red += residual.red * weight;
        target.green += residual.green * weight;
        target.blue += residual.blue * weight;
      };
      spread(1, 0, 7.0 / 16);
      spread(-1, 1, 3.0 / 16);
      spread(0, 1, 5.0 / 16);
      spread(1, 1, 1.0 / 16);
    }
  }
  if (opaquePixels > 0) report.meanError = errorSum / static_cast<double>(opaquePixels);
  return report;
}

}  // namespace icon
