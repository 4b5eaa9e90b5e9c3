/*
 * Paints a palette-indexed icon into an RGB byte buffer and encodes such a buffer as PNG, all in
 * memory. FitToSize does the painting for both sizing calls, since ScaleUp only turns its factor
 * into a side length. EncodePng accepts a picture from any source, so it checks the dimensions
 * itself.
 */
#include "cli/png_write.h"

#include <climits>

#include "icon/fit.h"
#include "icon/palette.h"

// The one definition of the encoder in the program. It writes only to memory:
// the file functions that take a name and call fopen are left out, because
// files are written through the project's file routines.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace cli {
namespace {

void Put(RgbPicture& picture, std::size_t x, std::size_t y, std::uint8_t index) {
  const icon::RgbColor color = icon::IconPalette[index];
  // Rows lie end to end without padding: in a picture 96 wide, pixel (2, 1) starts at byte (96 +
  // 2) * 3 = 294.
  std::uint8_t* pixel = &picture.pixels[(y * picture.width + x) * 3];
  pixel[0] = color.red;
  pixel[1] = color.green;
  pixel[2] = color.blue;
}

RgbPicture Blank(std::size_t side) {
  RgbPicture picture;
  picture.width = side;
  picture.height = side;
  picture.pixels.resize(side * side * 3);
  return picture;
}

void Collect(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

RgbPicture ScaleUp(const icon::IconImage& image, std::size_t scale) { return FitToSize(image, icon::kIconSide * scale); }

RgbPicture FitToSize(const icon::IconImage& image, std::size_t size) {
  const std::size_t side = icon::FittedSide(size);
  RgbPicture picture = Blank(side);
  for (std::size_t y = 0; y < side; ++y) {
    const std::size_t row = icon::FittedSource(y, side);
    for (std::size_t x = 0; x < side; ++x) Put(picture, x, y, image.at(icon::FittedSource(x, side), row));
  }
  return picture;
}

std::vector<std::uint8_t> EncodePng(const RgbPicture& picture) {
  std::vector<std::uint8_t> png;
  const std::size_t stride = picture.width * 3;
  // The encoder takes int sizes, and the stride must fit in one too, hence the division by 3. A
  // pixel buffer shorter than the dimensions claim would be read past its end.
  if (picture.width == 0 || picture.height == 0 || picture.width > INT_MAX / 3 || picture.height > INT_MAX ||
      picture.pixels.size() != stride * picture.height) {
    return png;
  }
  if (stbi_write_png_to_func(&Collect, &png, static_cast<int>(picture.width), static_cast<int>(picture.height), 3,
                             picture.pixels.data(), static_cast<int>(stride)) == 0) {
    // An empty result is the only sign of failure a caller gets, so no bytes may remain.
    png.clear();
  }
  return png;
}

}  // namespace cli
