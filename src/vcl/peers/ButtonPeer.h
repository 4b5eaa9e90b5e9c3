// The push button's peer.
#pragma once

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class ButtonSink {
 public:
  // The user pressed the button: a click, or Space while it has the focus.
  virtual void UserClicked() = 0;
  // The access key of the caption was pressed (Alt+letter).
  virtual void AccessKeyPressed() = 0;
  // Return or Enter was pressed while the button has the focus; `modified`
  // when Shift, Ctrl or Alt was held. Answers whether the key was used.
  virtual bool EnterPressed(bool modified, bool autoRepeat) = 0;

 protected:
  ~ButtonSink() = default;
};

class ButtonPeer : public virtual ControlPeer {
 public:
  // The caption with its '&' access-key marks.
  virtual void SetCaption(const std::string& caption) = 0;
};

}  // namespace vcl::peers
