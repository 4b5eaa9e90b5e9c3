// Reading the pictures an icon import takes: PNG, BMP and GIF files, each
// picture (each frame of an animated GIF) 32 x 32 pixels.
//
// Pictures come from anywhere, so every byte of them is treated as hostile:
// PNG and GIF are decoded by libraries maintained for such input (libspng and
// giflib on Linux, the system's Windows Imaging Component on Windows), BMP by
// our own strict reader. A picture is taken only when it decodes whole; one
// that is cut short or breaks its format's rules is refused as damaged, never
// filled up with made-up pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "icon/color_map.h"

namespace icon {

// An animated GIF of more frames is refused; icons animate a handful.
inline constexpr std::size_t kMostPictureFrames = 1024;

struct PictureRead {
  // The pictures in order (one for PNG and BMP, every frame of a GIF as an
  // image viewer shows it); empty when the file was refused.
  std::vector<RgbaPicture> pictures;
  // Why it was refused, as words that follow the file's name: "is not a PNG,
  // BMP or GIF picture", "is 64 x 32 pixels; ...", "is a damaged GIF picture
  // (...)" and the like.
  std::string reason;

  bool ok() const { return !pictures.empty(); }
};

PictureRead ReadPictures(std::span<const std::uint8_t> bytes);

}  // namespace icon
