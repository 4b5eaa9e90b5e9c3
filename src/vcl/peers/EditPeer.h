// The single-line edit box's peer.
#pragma once

#include <string>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

// What an edit box is to show after the user changed it: the text, and the
// caret, in characters from the start of the text (a character beyond the
// basic plane, two UTF-16 units, counts as one).
struct EditAnswer {
  std::string text;
  std::size_t caret = 0;
  bool operator==(const EditAnswer&) const = default;
};

class EditSink {
 public:
  // The user changed the text (typing, pasting, deleting, dropping) to
  // `text`, and left the caret `caret` characters from its start. The
  // component answers with the text the box is to hold, cut to its limit
  // (the limit lives in the component alone, so the native box takes input
  // without one), and where the caret goes. Where the answer's text differs
  // from `text`, the peer shows it with the caret where the answer puts it;
  // it decides nothing of its own.
  virtual EditAnswer UserEdited(const std::string& text, std::size_t caret) = 0;

 protected:
  ~EditSink() = default;
};

class EditPeer : public virtual ControlPeer {
 public:
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace vcl::peers
