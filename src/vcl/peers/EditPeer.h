// The single-line edit box's peer.
#pragma once

#include <string>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class EditSink {
 public:
  // The user changed the text (typing, pasting, deleting, dropping) to
  // `text`. The component answers with the text the box is to hold, cut to
  // its limit: the limit lives in the component alone, so the native box
  // takes input without one. Where the answer differs from `text`, the peer
  // shows it with the caret as many characters from the end of the text as
  // it was from the end of `text` (right after what was kept of a paste).
  virtual std::string UserEdited(const std::string& text) = 0;

 protected:
  ~EditSink() = default;
};

class EditPeer : public virtual ControlPeer {
 public:
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace vcl::peers
