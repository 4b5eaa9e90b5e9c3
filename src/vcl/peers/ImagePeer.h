// The picture control's peer.
#pragma once

#include "vcl/peers/Peer.h"

namespace vcl {
class TBitmap;
}

namespace vcl::peers {

class ImagePeer : public virtual ControlPeer {
 public:
  // Shows `bitmap` at its natural size from now on (it outlives the peer),
  // and again each time Repaint is called after it changed.
  virtual void ShowBitmap(const TBitmap* bitmap) = 0;
  virtual void Repaint() = 0;
};

}  // namespace vcl::peers
