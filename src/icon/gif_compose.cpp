/*
 * Builds the pictures of an animation one after another on a single canvas that lives between
 * calls. Each call first undoes the previous frame as its disposal asks, then draws the new one
 * and copies out the result. Frames must therefore come in file order with none left out.
 */
#include <algorithm>

#include "icon/picture_decode.h"

namespace icon::decode {

GifComposer::GifComposer(int width, int height)
    : width_(width), height_(height), canvas_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                              RgbaColor{0, 0, 0, 0}) {}

// On a failure the canvas may be partly drawn while the remembered disposal is still the older
// one, so the composer should not be used further.
std::optional<Failure> GifComposer::Draw(const GifFrame& frame, std::vector<RgbaColor>& shown) {
  // The last frame's disposal first: it applies once that frame has been shown.
  if (lastDisposal_ == Disposal::Background) {
    for (int y = lastTop_; y < lastBottom_; ++y) {
      std::fill_n(canvas_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + lastLeft_, lastRight_ - lastLeft_,
                  RgbaColor{0, 0, 0, 0});
    }
  } else if (lastDisposal_ == Disposal::Previous) {
    canvas_ = beforeLast_;
  }
  // Saved after the last disposal and before drawing, so it holds the canvas without this frame.
  // Several Previous frames in a row thus all return to the same picture.
  if (frame.disposal == Disposal::Previous) beforeLast_ = canvas_;

  // Only the part of the frame inside the logical screen is drawn; the rest
  // is decoded (and checked) but never shown, as in every viewer.
  const auto clip = [](long long value, int limit) { return static_cast<int>(std::clamp<long long>(value, 0, limit)); };
  // On a screen 32 wide, a frame at left 20 with width 20 gets 20 to 32. One at left 40 gets 32 to
  // 32, an empty span that clears nothing later. The sum is taken in long long so it cannot
  // overflow.
  const int left = clip(frame.left, width_), right = clip(static_cast<long long>(frame.left) + frame.width, width_);
  const int top = clip(frame.top, height_), bottom = clip(static_cast<long long>(frame.top) + frame.height, height_);
  const auto tableSize = static_cast<int>(frame.table.size());
  for (int fy = 0; fy < frame.height; ++fy) {
    const int y = frame.top + fy;
    for (int fx = 0; fx < frame.width; ++fx) {
      const int index = frame.indices[static_cast<std::size_t>(fy) * static_cast<std::size_t>(frame.width) +
                                      static_cast<std::size_t>(fx)];
      // Comes before the table check, so a transparent index may lie beyond the table. With -1
      // nothing matches, as indices are 0 to 255.
      if (index == frame.transparentIndex) continue;
      if (index >= tableSize) {
        return Failure{Fault::Damaged,
                       "a pixel names colour " + std::to_string(index) + " of a colour table of " +
                           std::to_string(tableSize),
                       0, 0};
      }
      const int x = frame.left + fx;
      if (x < left || x >= right || y < top || y >= bottom) continue;
      canvas_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
          frame.table[static_cast<std::size_t>(index)];
    }
  }
  lastDisposal_ = frame.disposal;
  lastLeft_ = left;
  lastRight_ = right;
  lastTop_ = top;
  lastBottom_ = bottom;
  shown = canvas_;
  return std::nullopt;
}

}  // namespace icon::decode
