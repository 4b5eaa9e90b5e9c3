#include "icon/color_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using icon::MappingOptions;
using icon::RgbaColor;
using icon::RgbaPicture;

RgbaColor Opaque(icon::RgbColor c) { return {c.red, c.green, c.blue, 255}; }

// Pixel k of a picture (rows top first) is the pixel in column k % 32, row k / 32.
std::uint8_t MappedAt(const icon::MappingReport& report, std::size_t k) { return report.image.at(k % 32, k / 32); }

TEST(ColorMap, OklabMatchesPublishedValues) {
  // Reference values from the Oklab paper's table for sRGB white and the
  // three primaries.
  struct Case {
    icon::RgbColor color;
    double l, a, b;
  };
  for (const Case& c : {Case{{255, 255, 255}, 1.0, 0.0, 0.0}, Case{{255, 0, 0}, 0.627955, 0.224863, 0.125846},
                        Case{{0, 255, 0}, 0.866440, -0.233888, 0.179498},
                        Case{{0, 0, 255}, 0.452014, -0.032457, -0.311528}}) {
    const icon::OklabColor lab = icon::ToOklab(c.color);
    EXPECT_NEAR(lab.lightness, c.l, 1e-4);
    EXPECT_NEAR(lab.a, c.a, 1e-4);
    EXPECT_NEAR(lab.b, c.b, 1e-4);
  }
}

TEST(ColorMap, EveryPaletteColourKeepsItsOwnIndexWithAndWithoutDithering) {
  RgbaPicture picture;
  for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = Opaque(icon::IconPalette[(k * 3) % 256]);
  for (const bool dither : {false, true}) {
    const icon::MappingReport report = icon::MapPicture(picture, MappingOptions{0, dither});
    for (std::size_t k = 0; k < picture.size(); ++k) ASSERT_EQ(MappedAt(report, k), (k * 3) % 256) << k;
    EXPECT_EQ(report.exactPixels, 1024u);
    EXPECT_EQ(report.transparentPixels, 0u);
    EXPECT_EQ(report.meanError, 0);
    EXPECT_EQ(report.largestError, 0);
  }
}

TEST(ColorMap, ExactIndexOnlyForPaletteColours) {
  for (int i = 0; i < 256; ++i) EXPECT_EQ(icon::ExactPaletteIndex(icon::IconPalette[i]), i);
  // One step off a level in each channel, and the scaled levels the palette does not use.
  for (const icon::RgbColor c : {icon::RgbColor{1, 0, 0}, icon::RgbColor{0, 50, 0}, icon::RgbColor{0, 0, 85},
                                 icon::RgbColor{36, 0, 0}, icon::RgbColor{255, 255, 254}}) {
    EXPECT_EQ(icon::ExactPaletteIndex(c), -1) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
}

TEST(ColorMap, OnlyFullyTransparentPixelsTakeTheTransparentIndex) {
  RgbaPicture picture;
  picture.fill({255, 0, 0, 0});
  picture[5] = {255, 0, 0, 1};  // nearly transparent is still a colour
  const icon::MappingReport report = icon::MapPicture(picture, MappingOptions{77, false});
  EXPECT_EQ(report.transparentPixels, 1023u);
  EXPECT_EQ(report.exactPixels, 1u);
  for (std::size_t k = 0; k < picture.size(); ++k) EXPECT_EQ(MappedAt(report, k), k == 5 ? 224 : 77) << k;
}

TEST(ColorMap, DitheringLeavesPaletteColoursExactAmongOtherColours) {
  // Every other column a palette colour, the rest a colour between levels
  // whose error a dither must spread, but never onto the palette pixels.
  RgbaPicture picture;
  for (std::size_t k = 0; k < picture.size(); ++k) {
    const std::size_t column = k % 32;
    picture[k] = column % 2 == 0 ? Opaque(icon::IconPalette[(k * 7) % 256])
                                 : RgbaColor{static_cast<std::uint8_t>(60 + column), 140, 200, 255};
  }
  const icon::MappingReport plain = icon::MapPicture(picture, MappingOptions{0, false});
  const icon::MappingReport dithered = icon::MapPicture(picture, MappingOptions{0, true});
  EXPECT_EQ(dithered.exactPixels, 512u);
  for (std::size_t k = 0; k < picture.size(); k += 2) ASSERT_EQ(MappedAt(dithered, k), (k * 7) % 256) << k;
  // The other pixels do move: the dither is at work on them.
  EXPECT_NE(plain.image, dithered.image);
}

TEST(ColorMap, NearestIndexOfAPaletteColourIsItself) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(icon::NearestPaletteIndex(icon::ToOklab(icon::IconPalette[i])), i);
  }
}

}  // namespace
