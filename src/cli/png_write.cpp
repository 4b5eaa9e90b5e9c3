#include "cli/png_write.h"

#include <climits>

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

RgbPicture ScaleUp(const icon::IconImage& image, std::size_t scale) {
  RgbPicture picture = Blank(icon::kIconSide * scale);
  for (std::size_t y = 0; y < picture.height; ++y) {
    for (std::size_t x = 0; x < picture.width; ++x) Put(picture, x, y, image.at(x / scale, y / scale));
  }
  return picture;
}

RgbPicture ScaleDown(const icon::IconImage& image, std::size_t side) {
  RgbPicture picture = Blank(side);
  // The centre of picture pixel x lies at (x + 1/2) * 32 / side icon pixels.
  const auto source = [side](std::size_t x) { return (2 * x + 1) * icon::kIconSide / (2 * side); };
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) Put(picture, x, y, image.at(source(x), source(y)));
  }
  return picture;
}

RgbPicture FitToSize(const icon::IconImage& image, std::size_t size) {
  if (size < icon::kIconSide) return ScaleDown(image, size);
  return ScaleUp(image, size / icon::kIconSide);
}

std::vector<std::uint8_t> EncodePng(const RgbPicture& picture) {
  std::vector<std::uint8_t> png;
  const std::size_t stride = picture.width * 3;
  if (picture.width == 0 || picture.height == 0 || picture.width > INT_MAX / 3 || picture.height > INT_MAX ||
      picture.pixels.size() != stride * picture.height) {
    return png;
  }
  if (stbi_write_png_to_func(&Collect, &png, static_cast<int>(picture.width), static_cast<int>(picture.height), 3,
                             picture.pixels.data(), static_cast<int>(stride)) == 0) {
    png.clear();
  }
  return png;
}

}  // namespace cli
