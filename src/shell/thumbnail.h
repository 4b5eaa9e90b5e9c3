// The picture the thumbnail handler gives Explorer: icon frame 0 fitted to
// the size asked for (icon/fit.h), in the fixed palette's exact colours, as
// the 32-bit pixels of a top-down bitmap (blue, green, red, alpha: opaque).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gxe/header.h"

namespace shell {

// The largest side the handler draws: Explorer asks for at most 2560, and a
// bitmap of this side already takes 64 MiB.
inline constexpr std::uint32_t kMaxThumbnailSide = 4096;

// The side of the thumbnail for a request of `size` pixels, or 0 for a size
// the handler refuses (0, or above kMaxThumbnailSide).
std::size_t ThumbnailSide(std::uint32_t size);

// Draws frame 0 of `image` into `pixels`, side x side pixels, top row first,
// each pixel 0xAARRGGBB as a DIB section keeps it. `pixels` holds side * side.
void DrawThumbnail(const gxe::GxeHeader& image, std::size_t side, std::span<std::uint32_t> pixels);

}  // namespace shell
