// The label's peer.
#pragma once

#include <string>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class LabelSink {
 public:
  // The access key of the caption was pressed.
  virtual void AccessKeyPressed() = 0;

 protected:
  ~LabelSink() = default;
};

class LabelPeer : public virtual ControlPeer {
 public:
  // `caption` as shown; with `accessKey` its '&' marks an access key,
  // otherwise it holds none.
  virtual void SetCaption(const std::string& caption, bool accessKey) = 0;
  // The control the label names: screen readers read them together, and
  // the peer reports the label's access key while there is one (null: none).
  virtual void SetFocusControl(ControlPeer* control) = 0;
  // The size that `text` takes in the label's font, on one line.
  virtual Size TextExtent(const std::string& text) const = 0;
};

}  // namespace vcl::peers
