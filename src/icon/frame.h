// The order of an icon frame's bytes and its decoding into the icon image.
//
// A frame is 1024 colour indices stored column by column, leftmost column
// first, and within a column from the bottom pixel up: read as 32 lines of
// 32 bytes it is the picture turned a quarter turn clockwise. The icon image
// is the same picture the way people and bitmaps address it: 32 rows of 32
// indices, row 0 at the top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "gxe/header.h"

namespace icon {

inline constexpr std::size_t kIconSide = 32;
inline constexpr std::size_t kFrameLength = kIconSide * kIconSide;
static_assert(kFrameLength == gxe::kFrameLength);

using IconFrame = std::array<std::uint8_t, kFrameLength>;
// What the decoders read: an IconFrame, or the header image's Game_Icon.
using FrameView = std::span<const std::uint8_t, kFrameLength>;

// The frame byte that holds the pixel in `column` (0 = left) and `row`
// (0 = top). Byte 0 is the bottom-left pixel, byte 31 the top-left, byte 32
// the bottom of the second column and byte 1023 the top-right.
constexpr std::size_t FrameByteIndex(std::size_t column, std::size_t row) {
  return column * kIconSide + (kIconSide - 1 - row);
}

// 32 rows of 32 colour indices, rows[0] being the top row.
struct IconImage {
  std::array<std::array<std::uint8_t, kIconSide>, kIconSide> rows{};

  std::uint8_t& at(std::size_t column, std::size_t row) { return rows[row][column]; }
  std::uint8_t at(std::size_t column, std::size_t row) const { return rows[row][column]; }

  bool operator==(const IconImage&) const = default;
};

// The icon image that a frame shows.
IconImage DecodeFrame(FrameView frame);

// The frame that shows an image; DecodeFrame(EncodeFrame(image)) == image.
IconFrame EncodeFrame(const IconImage& image);

}  // namespace icon
