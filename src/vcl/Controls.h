// Visual controls: the control and the windowed control that every other
// control is made of.
//
// Each control owns its state (bounds, caption, text, checked, min/max/
// position, enabled, visible, font, focus order) and hands it to its native
// control through its peer (see peers/). What the user does comes back as a
// call on the control, and the rules are applied there. Setting Enabled or
// Visible raises nothing; a disabled control (or one on a disabled parent)
// takes no input from the user.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/peers/Peer.h"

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
  // Hands the peer the bounds, unless the window places its controls later.
  void PlacePeer();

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
  // Whether the native controls of this window are placed only once it is
  // built (a form loading its description sets each control's Left, Top,
  // Width and Height one by one): their bounds are held meanwhile and
  // handed over by PlaceControls.
  virtual bool PlacesControlsLater() const { return false; }
  // Hands each native control inside this one the bounds it holds.
  void PlaceControls();
  void NotifyFontChanged() override;

 private:
  friend class TControl;

  int tabOrder_ = -1;
  bool tabStop_ = true;
  bool focusable_ = true;
  std::vector<TControl*> controls_;
};

}  // namespace vcl
