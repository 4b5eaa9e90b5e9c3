/*
 * Converts between the stored order of an icon frame and rows counted from the top. Both
 * directions go through FrameByteIndex, which gives each pixel a byte of its own, so each undoes
 * the other.
 */
#include "icon/frame.h"

namespace icon {

IconImage DecodeFrame(FrameView frame) {
  IconImage image;
  for (std::size_t row = 0; row < kIconSide; ++row)
    for (std::size_t column = 0; column < kIconSide; ++column)
      image.at(column, row) = frame[FrameByteIndex(column, row)];
  return image;
}

IconFrame EncodeFrame(const IconImage& image) {
  IconFrame frame{};
  for (std::size_t row = 0; row < kIconSide; ++row)
    for (std::size_t column = 0; column < kIconSide; ++column)
      frame[FrameByteIndex(column, row)] = image.at(column, row);
  return frame;
}

}  // namespace icon
