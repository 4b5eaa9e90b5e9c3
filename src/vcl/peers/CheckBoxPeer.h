// The check box's peer.
#pragma once

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class CheckBoxSink {
 public:
  // The user turned the box to `checked` (a click, Space).
  virtual void UserToggled(bool checked) = 0;
  // The access key of the caption was pressed (Alt+letter); the control
  // decides what it does.
  virtual void AccessKeyPressed() = 0;

 protected:
  ~CheckBoxSink() = default;
};

class CheckBoxPeer : public virtual ControlPeer {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetChecked(bool checked) = 0;
};

}  // namespace vcl::peers
