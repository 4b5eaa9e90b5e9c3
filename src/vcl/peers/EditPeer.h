// The single-line edit box's peer.
#pragma once

#include <string>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class EditSink {
 public:
  // The user changed the text (typing, pasting, deleting, dropping) to
  // `text`. The component answers with the text the box is to hold, which
  // the peer then shows in place of `text` when it differs.
  virtual std::string UserEdited(const std::string& text) = 0;

 protected:
  ~EditSink() = default;
};

class EditPeer : public virtual ControlPeer {
 public:
  virtual void SetText(const std::string& text) = 0;
  // The most characters the user can put in; 0 for no limit. Mirrored so
  // that the native box refuses input at the limit as its users expect.
  virtual void SetMaxLength(int characters) = 0;
};

}  // namespace vcl::peers
