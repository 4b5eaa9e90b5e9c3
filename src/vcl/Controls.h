// Visual controls.
//
// Each control owns its state (bounds, caption, text, checked, min/max/
// position, enabled, visible, font, focus order) and hands it to its native
// control through its peer (see peers/). What the user does comes back as a
// call on the control, and the rules are applied here:
//  - TCheckBox raises OnClick inside SetChecked, before it returns, exactly
//    when the state changes; a click of the user does the same.
//  - TTrackBar clamps Position into Min..Max whenever Position or Max is set
//    (a Max below Min is ignored) and raises OnChange inside the setter
//    exactly when Position ends up different; every scroll action of the
//    user (a key, a click beside the thumb, each move of a drag and its end,
//    the wheel) takes the new position and raises OnChange, even when the
//    position is unchanged.
//  - A button is pressed by a click, by Space, Return or Enter while it has
//    the focus, and by its access key; never as a default button.
//  - Setting Enabled or Visible raises nothing; a disabled control (or one
//    on a disabled parent) takes no input from the user.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/peers/ButtonPeer.h"
#include "vcl/peers/CheckBoxPeer.h"
#include "vcl/peers/EditPeer.h"
#include "vcl/peers/GroupBoxPeer.h"
#include "vcl/peers/ImagePeer.h"
#include "vcl/peers/LabelPeer.h"
#include "vcl/peers/Peer.h"
#include "vcl/peers/TrackBarPeer.h"

namespace vcl {

class TWinControl;

using TFontSpec = peers::FontSpec;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  // A size outside the control's limits is brought into them.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Whether the user can reach the control: it and every parent enabled.
  bool TakesInput() const;

  // Caption of buttons, labels, frames and check boxes; an '&' marks the
  // access key, "&&" is a literal ampersand.
  const AnsiString& Caption() const { return caption_; }
  virtual void SetCaption(const AnsiString& caption);

  // The font attributes the control sets itself; the rest come from the
  // parent's font.
  const TFontSpec& Font() const { return font_; }
  void SetFont(const TFontSpec& font);
  // True ties the font to the parent's again (the text colour stays).
  void SetParentFont(bool parentFont);

  // Smallest and largest size; 0 in a largest dimension means no limit.
  void SetSizeLimits(peers::Size smallest, peers::Size largest);

  // The native control; for widget sets' own tests and the library itself.
  peers::ControlPeer* Peer() const { return peer_.get(); }

 protected:
  // Takes the peer and hands it the state held so far.
  void SetPeer(std::unique_ptr<peers::ControlPeer> peer);
  // Whether the control shows while it has no parent control (a form's
  // window); other controls appear only once placed on a parent.
  virtual bool IsTopLevel() const { return false; }
  // The font the control is shown in has changed (its own or a parent's).
  virtual void FontChanged() {}
  // The control's bounds were set.
  virtual void BoundsChanged() {}
  virtual void NotifyFontChanged();

 private:
  friend class TWinControl;
  void ApplyVisible();

  TWinControl* parent_ = nullptr;
  std::unique_ptr<peers::ControlPeer> peer_;
  peers::Rect bounds_;
  peers::Size smallest_;
  peers::Size largest_;
  bool enabled_ = true;
  bool visible_ = true;
  AnsiString caption_;
  TFontSpec font_;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  // The position among the parent's controls in the Tab key's chain.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  // Whether Tab stops here; a control that is no tab stop still takes the
  // focus from a click.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);

  // The controls placed on this one, in the order they were placed.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Whether the control can take the focus at all; frames cannot.
  bool Focusable() const { return focusable_; }
  // Gives the control the keyboard focus (`byKeyboard`: by an access key).
  void SetFocus(bool byKeyboard = false);

 protected:
  void SetFocusable(bool focusable);
  // Hands the peer the focus policy that TabStop and Focusable ask for.
  void ApplyFocusPolicy();
  // Tells the form that the chain of the Tab key has to be rebuilt.
  void TabChainChanged();
  // Called on the top-level control when the chain of the Tab key of its
  // window has to be rebuilt; a window (the form) rebuilds it.
  virtual void TabChainOfWindowChanged() {}
  void NotifyFontChanged() override;

 private:
  friend class TControl;

  int tabOrder_ = -1;
  bool tabStop_ = true;
  bool focusable_ = true;
  std::vector<TControl*> controls_;
};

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
  // never holds half of a character, and what was there stays.
  std::string UserEdited(const std::string& text) override;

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

enum class TTrackBarOrientation { trHorizontal, trVertical };
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum class TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TWinControl, public peers::TrackBarSink {
 public:
  explicit TTrackBar(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TNotifyEvent OnChange;
  int Min() const { return range_.min; }
  int Max() const { return range_.max; }
  int Position() const { return range_.position; }
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);
  // How far an arrow key moves the slider, and how far Page Up, Page Down
  // and a click beside the thumb move it; below 1 counts as 1.
  int LineSize() const { return range_.lineSize; }
  void SetLineSize(int size);
  int PageSize() const { return range_.pageSize; }
  void SetPageSize(int size);
  // The distance between two tick marks; below 1 counts as 1. Ticks are
  // drawn one every Frequency positions while they stand at least
  // kTickSpacing pixels apart; beyond that they are thinned evenly (every
  // n-th of them), so that drawing the slider costs the same whatever its
  // range.
  int Frequency() const { return frequency_; }
  static constexpr int kTickSpacing = 4;
  // The positions between two ticks as drawn.
  int TickInterval() const;
  void SetFrequency(int frequency);
  void SetOrientation(TTrackBarOrientation orientation);
  void SetTickMarks(TTickMark marks);
  void SetTickStyle(TTickStyle style);

  // From the peer.
  void UserScrolled(peers::ScrollAction action, int position) override;

 protected:
  void BoundsChanged() override { MirrorTicks(); }

 private:
  // Changes Min, Max and Position in one go, clamping Position; raises
  // OnChange when Position ends up different.
  void SetRange(int min, int max, int position);
  void MirrorTicks();

  peers::TrackBarPeer* bar_ = nullptr;
  peers::TrackBarState range_;
  int frequency_ = 1;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
  TTickMark marks_ = TTickMark::tmBottomRight;
  TTickStyle style_ = TTickStyle::tsAuto;
  peers::TickState shownTicks_;
  bool ticksShown_ = false;
};

// Shows a picture at its natural size, one screen pixel per picture pixel.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TPicture* Picture() const { return picture_.get(); }

 private:
  friend struct ImageProperties;
  std::unique_ptr<TPicture> picture_;
  peers::ImagePeer* image_ = nullptr;
  peers::Size smallest_;
  peers::Size largest_;
};

}  // namespace vcl
