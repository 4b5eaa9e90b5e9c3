// The standard controls: group box, label, edit box, button, check box.
//  - TCheckBox raises OnClick inside SetChecked, before it returns, exactly
//    when the state changes; a click of the user does the same.
//  - A button is pressed by a click, by Space, Return or Enter while it has
//    the focus, and by its access key; never as a default button.
#pragma once

#include <cstddef>
#include <string>

#include "vcl/Controls.h"
#include "vcl/peers/ButtonPeer.h"
#include "vcl/peers/CheckBoxPeer.h"
#include "vcl/peers/EditPeer.h"
#include "vcl/peers/GroupBoxPeer.h"
#include "vcl/peers/LabelPeer.h"

namespace vcl {

// A frame with a caption on its top edge. The editor uses the caption as its
// status line: drawn 8 pixels from the frame's left edge, cut at its right edge.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  void SetCaption(const AnsiString& caption) override;

 private:
  peers::GroupBoxPeer* box_ = nullptr;
};

class TLabel : public TControl, public peers::LabelSink {
 public:
  explicit TLabel(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  void SetCaption(const AnsiString& caption) override;
  // The control that the label names (for screen readers and the access
  // key); null again once that control is destroyed.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  // While on, the label's size follows its caption and font.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  // From the peer.
  void AccessKeyPressed() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void PropertySet(const std::string& name) override;
  void FontChanged() override { AdjustSize(); }

 private:
  void ShowCaption();
  void AdjustSize();
  peers::LabelPeer* label_ = nullptr;
  TWinControl* focusControl_ = nullptr;
  bool autoSize_ = true;
};

class TEdit : public TWinControl, public peers::EditSink {
 public:
  explicit TEdit(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  // The text as ANSI bytes. Characters the code page lacks read as '?'.
  AnsiString Text() const;
  // Takes ANSI bytes; a text longer than MaxLength is cut to it.
  void SetText(const AnsiString& text);
  // The most characters the box holds; 0 for no limit. A text already
  // longer is cut to it.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);

  // From the peer. What the user puts in is held as it will be stored: a
  // character the code page lacks shows as '?'. MaxLength counts whole
  // characters: what the user inserts is cut to the room left, so the box
  // never holds half of a character, and what was there stays. Where the
  // text kept differs from the text put in, the caret goes as many
  // characters from the end of the text as the user left it from the end
  // (right after what was kept of a paste).
  peers::EditAnswer UserEdited(const std::string& text, std::size_t caret) override;

 private:
  // The text limited to MaxLength, handed to the peer when `mirror`.
  void Accept(std::string text, bool mirror);
  peers::EditPeer* edit_ = nullptr;
  std::string text_;  // UTF-8, as the box shows it
  int maxLength_ = 0;
};

class TButton : public TWinControl, public peers::ButtonSink {
 public:
  explicit TButton(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TNotifyEvent OnClick;
  // Presses the button as the user would; does nothing while it is disabled.
  void Click();
  void SetCaption(const AnsiString& caption) override;

  // From the peer.
  void UserClicked() override;
  void AccessKeyPressed() override;
  bool EnterPressed(bool modified, bool autoRepeat) override;

 private:
  peers::ButtonPeer* button_ = nullptr;
};

class TCheckBox : public TWinControl, public peers::CheckBoxSink {
 public:
  explicit TCheckBox(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TNotifyEvent OnClick;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void SetCaption(const AnsiString& caption) override;

  // From the peer.
  void UserToggled(bool checked) override;
  void AccessKeyPressed() override;

 private:
  peers::CheckBoxPeer* box_ = nullptr;
  bool checked_ = false;
};

}  // namespace vcl
