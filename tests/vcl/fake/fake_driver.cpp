// The driver of the rule tests over the fake widget set: the user's actions
// become the calls a native control would make on its component.
#include <cctype>
#include <utility>

#include "driver.h"
#include "fake/FakeWidgetSet.h"
#include "vcl/Text.h"

namespace vcl_rules {

namespace {

using namespace fake;

// Finds the fake peer behind a component and casts it to the kind the caller wants to read. A peer
// of another kind, or none, throws with the control's name, so a wrong question in a test is
// reported instead of ending in a null pointer.
template <class Peer>
Peer& PeerOf(const vcl::TControl& control) {
  auto* peer = dynamic_cast<Peer*>(control.Peer());
  if (!peer) throw std::logic_error("control of another kind or widget set: " + control.Name());
  return *peer;
}

// The access key that a caption marks, as a lower-case letter; 0 for none.
char32_t AccessKey(const std::string& caption) {
  // Only ASCII is folded, because std::tolower is defined just for values an unsigned char can
  // hold: 'L' (0x4C) becomes 'l' (0x6C), while a key from 0x80 up is returned unchanged.
  const char32_t key = vcl::text::AccessKey(caption);
  return key < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(key))) : key;
}

// Walks the controls depth first and stops at the first match, so of two controls with the same
// key the earlier one gets it. The letter must already be lower-case, since only the caption's
// side is folded here.
bool Deliver(const vcl::TWinControl& container, char32_t letter) {
  for (vcl::TControl* control : container.Controls()) {
    if (auto* button = dynamic_cast<FakeButton*>(control->Peer()); button && AccessKey(button->caption) == letter) {
      button->sink.AccessKeyPressed();
      return true;
    }
    if (auto* box = dynamic_cast<FakeCheckBox*>(control->Peer()); box && AccessKey(box->caption) == letter) {
      box->sink.AccessKeyPressed();
      return true;
    }
    // A label counts only while its accessKey flag is set; otherwise it is passed over, whatever
    // its caption marks.
    if (auto* label = dynamic_cast<FakeLabel*>(control->Peer());
        label && label->accessKey && AccessKey(label->caption) == letter) {
      label->sink.AccessKeyPressed();
      return true;
    }
    if (auto* child = dynamic_cast<vcl::TWinControl*>(control); child && Deliver(*child, letter)) return true;
  }
  return false;
}

class FakeDriver : public Driver {
 public:
  FakeWidgetSet& set = FakeWidgetSet::Instance();

  void ShowActive(vcl::TForm& form) override { form.Show(); }

  // The Shown functions read the peer, not the component's property, so a test sees what really
  // reached the widget.
  bool ShownChecked(const vcl::TCheckBox& box) override { return PeerOf<FakeCheckBox>(box).checked; }
  int ShownPosition(const vcl::TTrackBar& bar) override { return PeerOf<FakeTrackBar>(bar).state.position; }
  int ShownMin(const vcl::TTrackBar& bar) override { return PeerOf<FakeTrackBar>(bar).state.min; }
  int ShownMax(const vcl::TTrackBar& bar) override { return PeerOf<FakeTrackBar>(bar).state.max; }
  std::string ShownText(const vcl::TEdit& edit) override { return PeerOf<FakeEdit>(edit).text; }
  bool ShownEnabled(const vcl::TControl& control) override { return PeerOf<FakeControl>(control).enabled; }
  bool ShownVisible(const vcl::TControl& control) override { return PeerOf<FakeControl>(control).visible; }
  // The caption is a member of each peer kind and not of a common base, hence the row of casts. A
  // kind without one gives an empty string where PeerOf would throw.
  std::string ShownCaption(const vcl::TControl& control) override {
    if (auto* p = dynamic_cast<FakeButton*>(control.Peer())) return p->caption;
    if (auto* p = dynamic_cast<FakeCheckBox*>(control.Peer())) return p->caption;
    if (auto* p = dynamic_cast<FakeLabel*>(control.Peer())) return p->caption;
    if (auto* p = dynamic_cast<FakeGroupBox*>(control.Peer())) return p->caption;
    if (auto* p = dynamic_cast<FakeForm*>(control.Peer())) return p->caption;
    return {};
  }
  std::string ShownProgramName() override { return FakeWidgetSet::Instance().applicationTitle; }
  std::string AccessibleName(const vcl::TControl& control) override {
    return PeerOf<FakeControl>(control).accessibleName;
  }
  bool HasFocus(const vcl::TWinControl& control) override { return set.focus == control.Peer(); }

  void Click(vcl::TControl& control) override {
    if (auto* button = dynamic_cast<FakeButton*>(control.Peer())) {
      button->sink.UserClicked();
    } else if (auto* box = dynamic_cast<FakeCheckBox*>(control.Peer())) {
      // The box flips first and reports afterwards, so code run by the sink already finds the new
      // state in the peer.
      box->checked = !box->checked;
      box->sink.UserToggled(box->checked);
    } else {
      throw std::logic_error("nothing to click on " + control.Name());
    }
  }

  // Focus moves before the key is handled, as a real key goes to the focused control. Keys that a
  // control has no use for are dropped without an error.
  void PressKey(vcl::TWinControl& control, KeyPress key) override {
    control.SetFocus();
    if (auto* button = dynamic_cast<FakeButton*>(control.Peer())) {
      if (key.key == Key::Space) button->sink.UserClicked();
      if (key.key == Key::Return || key.key == Key::Enter) button->sink.EnterPressed(key.shift, key.autoRepeat);
    } else if (dynamic_cast<FakeCheckBox*>(control.Peer())) {
      if (key.key == Key::Space) Click(control);
    } else if (auto* bar = dynamic_cast<FakeTrackBar*>(control.Peer())) {
      // Targets come from the live state and are not clamped here: at position 9 with a page of 2,
      // PageUp asks for 11 even if max is 10.
      const TrackBarState& s = bar->state;
      switch (key.key) {
        case Key::Right: bar->UserMoves(ScrollAction::LineStep, s.position + s.lineSize); break;
        case Key::Left: bar->UserMoves(ScrollAction::LineStep, s.position - s.lineSize); break;
        case Key::PageUp: bar->UserMoves(ScrollAction::PageStep, s.position + s.pageSize); break;
        case Key::PageDown: bar->UserMoves(ScrollAction::PageStep, s.position - s.pageSize); break;
        case Key::Home: bar->UserMoves(ScrollAction::ToEnd, s.min); break;
        case Key::End: bar->UserMoves(ScrollAction::ToEnd, s.max); break;
        default: break;
      }
    }
  }

  void PressAccessKey(vcl::TForm& form, char letter) override {
    Deliver(form, static_cast<char32_t>(std::tolower(static_cast<unsigned char>(letter))));
  }

  void ClickBesideThumb(vcl::TTrackBar& bar, bool after) override {
    auto& peer = PeerOf<FakeTrackBar>(bar);
    peer.UserMoves(ScrollAction::PageStep, peer.state.position + (after ? 1 : -1) * peer.state.pageSize);
  }

  void DragThumb(vcl::TTrackBar& bar, int position, bool release) override {
    auto& peer = PeerOf<FakeTrackBar>(bar);
    peer.UserMoves(ScrollAction::Drag, position);
    // DragEnd carries the position the peer holds after the drag, not the one asked for. Without
    // release no DragEnd is sent, which lets a test look at the state in mid-drag.
    if (release) peer.UserMoves(ScrollAction::DragEnd, peer.state.position);
  }

  int TakeScrollNotifications(const vcl::TTrackBar& bar) override {
    // Reading also resets the count, so each call gives the notifications since the one before.
    return std::exchange(PeerOf<FakeTrackBar>(bar).notifications, 0);
  }

  void Type(vcl::TEdit& edit, const std::string& utf8) override {
    auto& peer = PeerOf<FakeEdit>(edit);
    // Sends one character per turn, so UserSets judges each as a separate key. The length grows
    // over UTF-8 continuation bytes (10xxxxxx): "a\xC3\xA9" goes in as one byte, then two.
    // peer.text is read afresh each time, as UserSets may have changed it.
    for (std::size_t i = 0; i < utf8.size();) {
      std::size_t length = 1;
      while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) ++length;
      peer.UserSets(peer.text + utf8.substr(i, length));
      i += length;
    }
  }

  vcl::peers::Rect ShownBounds(const vcl::TControl& control) override {
    return dynamic_cast<const FakeControl*>(control.Peer())->bounds;
  }

  void Paste(vcl::TEdit& edit, const std::string& utf8, std::optional<int> at) override {
    auto& peer = PeerOf<FakeEdit>(edit);
    std::u32string characters = vcl::text::Characters(peer.text);
    // Places count characters, not bytes, and one past the end means the end. Pasting "xyz" at 2
    // into "ABCD" asks for "ABxyzCD" with the caret at 5.
    const std::size_t place = at ? std::min(characters.size(), static_cast<std::size_t>(*at)) : characters.size();
    const std::u32string pasted = vcl::text::Characters(utf8);
    characters.insert(place, pasted);
    // The caret right after the paste, as a box leaves it.
    peer.UserSets(vcl::text::Utf8(characters), place + pasted.size());
  }

  std::optional<int> ShownCaret(const vcl::TEdit& edit) override {
    return static_cast<int>(PeerOf<FakeEdit>(edit).caret);
  }

  void DropFile(vcl::TForm& form, const std::string& path) override { PeerOf<FakeForm>(form).sink.FileDropped(path); }

  void ChooseMenuItem(vcl::TMenuItem& item) override {
    auto* peer = dynamic_cast<FakeMenuItem*>(item.Peer());
    peer->sink.UserChose();
  }


  void DeliverFailingEvent(const std::function<void()>& fail) override { set.Deliver(fail); }

  // Replaces answers left over and forgets the boxes seen so far, whereas AnswerFileDialog adds to
  // its queue.
  void AnswerBoxes(const std::vector<BoxAnswer>& answers) override {
    set.boxAnswers.assign(answers.begin(), answers.end());
    set.boxes.clear();
  }
  void AnswerFileDialog(const std::vector<std::string>& typedPaths) override {
    set.fileDialogAnswers.push_back(typedPaths);
  }
  FileDialogSetup LastFileDialog() override { return set.lastFileDialog; }
  bool LastFileDialogOwnedBy(const vcl::TForm& form) override {
    // The owner is tested first because two null pointers would compare equal.
    return set.lastFileDialog.owner && set.lastFileDialog.owner == dynamic_cast<FormPeer*>(form.Peer());
  }
  std::vector<std::string> FileDialogWarnings() override { return set.fileDialogWarnings; }
  std::vector<ShownBox> ShownBoxes() override {
    std::vector<ShownBox> shown;
    for (const auto& box : set.boxes) shown.push_back({box.text, box.caption, box.icon, box.yesNo});
    return shown;
  }
};

}  // namespace

Driver& TheDriver() {
  static FakeDriver driver;
  return driver;
}

}  // namespace vcl_rules
