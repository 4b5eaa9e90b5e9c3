// Picture files for the import tests, built in memory by the tests: PNG and
// BMP through stb_image_write, and the forms it cannot write (an indexed
// PNG, an animated GIF) byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "test_support.h"

namespace cli_test {

using testing_support::Bytes;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Pixels top row first, each row left to right.
struct Picture {
  int width = 32;
  int height = 32;
  std::vector<Rgba> pixels = std::vector<Rgba>(32 * 32);

  Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Bytes PngRgba(const Picture& picture);  // 8-bit RGBA
Bytes PngRgb(const Picture& picture);   // 8-bit RGB, alpha dropped
Bytes Bmp24(const Picture& picture);    // 24-bit BMP, alpha dropped

// An 8-bit palette PNG (colour type 3): indices top row first, and its own
// colour table of up to 256 entries.
Bytes IndexedPng(int width, int height, const std::vector<std::uint8_t>& indices, const std::vector<Rgba>& table);

// A GIF89a of 32 x 32 frames, each a full picture of indices into one global
// colour table of 256 entries.
Bytes AnimatedGif(const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<Rgba>& table);

// A GIF89a of `count` frames of which all but the first change one pixel:
// the smallest file that makes a reader hold many 32 x 32 frames.
Bytes GifOfDotFrames(std::size_t count, const std::vector<Rgba>& table);

}  // namespace cli_test
