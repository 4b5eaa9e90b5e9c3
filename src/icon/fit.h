// How a thumbnail of the icon fits a square that a file manager asks for:
// the one rule that varnick-cli's thumbnail command and the Windows shell
// extension both draw by, so that Explorer and a script show the same picture.
#pragma once

#include <cstddef>

#include "icon/frame.h"

namespace icon {

// The side of the thumbnail that fits a square of side `size` (at least 1):
// the icon scaled up by the largest whole factor that fits (32 times
// floor(size / 32)), or, below 32, `size` itself.
constexpr std::size_t FittedSide(std::size_t size) {
  return size < kIconSide ? size : kIconSide * (size / kIconSide);
}

// The icon pixel (a column or a row) that pixel `p` of a thumbnail `side`
// pixels wide shows: the one under the pixel's centre, at (p + 1/2) * 32 /
// side. For a side that is a multiple of 32 this is p / (side / 32), so every
// icon pixel becomes a square block; below 32 every thumbnail pixel still
// takes one of the icon's colours, none mixed.
constexpr std::size_t FittedSource(std::size_t p, std::size_t side) {
  return (2 * p + 1) * kIconSide / (2 * side);
}

}  // namespace icon
