/*
 * Turns pictures and palette indices held in memory into the bytes of PNG, BMP and GIF files.
 * True-colour pictures are flattened by Interleaved and encoded by stb_image_write, which hands
 * its output to Append. Indexed PNGs and GIFs are laid out here as rows or frames and passed to
 * the builders in testing_support. A failed stb_image_write call throws, so a test never goes on
 * with half a picture.
 */
#include "picture_files.h"

#include <algorithm>
#include <array>
#include <stdexcept>

// The thumbnail writer in the command library compiles stb_image_write too;
// STB_IMAGE_WRITE_STATIC keeps this copy's functions private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "picture_bytes.h"

namespace cli_test {
namespace {

// May be called several times for one picture, so it adds to the end of the Bytes that context
// points to.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Any count other than 4 gives three bytes a pixel and drops alpha: 32 x 32 pixels make 3072
// bytes, or 4096 with alpha.
std::vector<std::uint8_t> Interleaved(const Picture& picture, int components) {
  std::vector<std::uint8_t> data;
  for (const Rgba& p : picture.pixels) {
    data.push_back(p.r);
    data.push_back(p.g);
    data.push_back(p.b);
    if (components == 4) data.push_back(p.a);
  }
  return data;
}

Bytes Png(const Picture& picture, int components) {
  Bytes out;
  const auto data = Interleaved(picture, components);
  if (!stbi_write_png_to_func(Append, &out, picture.width, picture.height, components, data.data(),
                              picture.width * components)) {
    throw std::runtime_error("stbi_write_png_to_func failed");
  }
  return out;
}

std::vector<testing_support::Rgb> Triples(const std::vector<Rgba>& table) {
  std::vector<testing_support::Rgb> triples;
  for (const Rgba& c : table) triples.push_back({c.r, c.g, c.b});
  return triples;
}

// A frame at the top-left corner, left in place after it is shown.
testing_support::GifFrameLayout FullFrame(const std::vector<std::uint8_t>& indices, int width, int height) {
  testing_support::GifFrameLayout layout;
  layout.width = width;
  layout.height = height;
  layout.indices = indices;
  return layout;
}

}  // namespace

Bytes PngRgba(const Picture& picture) { return Png(picture, 4); }
Bytes PngRgb(const Picture& picture) { return Png(picture, 3); }

Bytes Bmp24(const Picture& picture) {
  Bytes out;
  const auto data = Interleaved(picture, 3);
  if (!stbi_write_bmp_to_func(Append, &out, picture.width, picture.height, 3, data.data())) {
    throw std::runtime_error("stbi_write_bmp_to_func failed");
  }
  return out;
}

Bytes IndexedPng(int width, int height, const std::vector<std::uint8_t>& indices, const std::vector<Rgba>& table) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    // Each PNG row starts with its filter byte, so a row 32 pixels wide takes 33 bytes.
    rows.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) rows.push_back(indices[static_cast<std::size_t>(y * width + x)]);
  }
  return testing_support::PngFile(width, height, 8, 3, rows, Triples(table));
}

Bytes AnimatedGif(const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<Rgba>& table) {
  std::vector<testing_support::GifFrameLayout> layouts;
  for (const auto& frame : frames) layouts.push_back(FullFrame(frame, 32, 32));
  return testing_support::GifFile(32, 32, Triples(table), layouts);
}

// The first frame is there even for a count of 0. Each later one sets the top-left pixel to index
// k, which wraps to 0 at 256.
Bytes GifOfDotFrames(std::size_t count, const std::vector<Rgba>& table) {
  std::vector<testing_support::GifFrameLayout> layouts{FullFrame(std::vector<std::uint8_t>(1024, 0), 32, 32)};
  for (std::size_t k = 1; k < count; ++k) layouts.push_back(FullFrame({static_cast<std::uint8_t>(k)}, 1, 1));
  return testing_support::GifFile(32, 32, Triples(table), layouts);
}

}  // namespace cli_test
