// The picture control's peer.
#pragma once

#include <array>
#include <cstdint>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

// A picture of 32 x 32 pixels in 256 colours: each pixel, row by row from
// the top, is an index into the colour table, whose entries are 0xRRGGBB.
struct IndexedImage {
  static constexpr int kSide = 32;
  std::array<std::uint8_t, kSide * kSide> pixels{};
  std::array<std::uint32_t, 256> colors{};
  bool operator==(const IndexedImage&) const = default;
};

class ImagePeer : public virtual ControlPeer {
 public:
  // Shows `image` at its natural size, one screen pixel for each of its
  // pixels, from now on; the peer keeps a copy.
  virtual void ShowImage(const IndexedImage& image) = 0;
};

}  // namespace vcl::peers
