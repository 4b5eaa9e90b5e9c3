// The frame's peer.
#pragma once

#include <string>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class GroupBoxPeer : public virtual ControlPeer {
 public:
  // One line, shown as it stands, with no access key: drawn from the
  // frame's left edge plus a small indent, cut at its right edge.
  virtual void SetCaption(const std::string& caption) = 0;
};

}  // namespace vcl::peers
