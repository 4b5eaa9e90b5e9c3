// Visual controls over Qt widgets.
//
// Each control owns its state (caption, text, checked, min/max/position,
// enabled, visible) and mirrors it into its widget with the widget's signals
// blocked. Only what the user does to the widget comes back as a user action.
// This is what makes the event rules exact:
//  - TCheckBox raises OnClick inside SetChecked, before it returns, exactly
//    when the state changes; a click of the user does the same.
//  - TTrackBar clamps Position into Min..Max whenever Position or Max is set
//    (a Max below Min is ignored) and raises OnChange inside the setter
//    exactly when Position ends up different; every scroll notification of
//    the user (mouse or key) takes the new position and raises OnChange, even
//    when the position is unchanged.
//  - Setting Enabled or Visible raises nothing; a disabled control takes no
//    input from the user, neither by mouse nor by its access key.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class QObject;
class QWidget;

namespace vcl {

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Caption of buttons, labels, frames and check boxes; an '&' marks the
  // access key, "&&" is a literal ampersand.
  const AnsiString& Caption() const { return caption_; }
  virtual void SetCaption(const AnsiString& caption);

  // The widget that shows this control; for tests and for the library itself.
  QWidget* Widget() const { return widget_; }

  void SetProperty(const std::string& name, const PropValue& value) override;

 protected:
  // Takes the widget; it lives as long as the control or its parent widget.
  void SetWidget(QWidget* widget);
  // Whether the widget is shown while it has no parent control (a form's
  // window); other controls appear only once placed on a parent.
  virtual bool IsTopLevel() const { return false; }

 private:
  friend class TWinControl;
  void ApplyVisible();

  TWinControl* parent_ = nullptr;
  QWidget* widget_ = nullptr;
  bool enabled_ = true;
  bool visible_ = true;
  AnsiString caption_;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  // The position among the parent's controls in the Tab key's chain.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  // Whether Tab stops here; a control that is no tab stop still takes the
  // focus from a click.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  void SetProperty(const std::string& name, const PropValue& value) override;

  // The controls placed on this one, in the order they were placed.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The widget that the children's widgets go into (a form's client area).
  virtual QWidget* ClientArea() const { return Widget(); }
  // Whether the control can take the focus at all; frames cannot.
  bool Focusable() const { return focusable_; }

 protected:
  void SetFocusable(bool focusable);
  // Gives the widget the focus policy that TabStop and Focusable ask for;
  // controls call it once their widget is set.
  void ApplyFocusPolicy();
  // Tells the form that the chain of the Tab key has to be rebuilt.
  void TabChainChanged();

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
  void SetCaption(const AnsiString& caption) override;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;
  void SetCaption(const AnsiString& caption) override;
  // The control that the label names (for screen readers and the access key);
  // null again once that control's widget is destroyed.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  // While on, the label's size follows its caption and font.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  void SetProperty(const std::string& name, const PropValue& value) override;

 private:
  void ShowCaption();
  void AdjustSize();
  void FocusControlGone();
  TWinControl* focusControl_ = nullptr;
  // Receives the destruction of the focus control's widget; replacing or
  // deleting it ends the watch.
  std::unique_ptr<QObject> focusWatch_;
  bool autoSize_ = true;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  // The text as ANSI bytes. Characters the code page lacks read as '?'.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  void SetProperty(const std::string& name, const PropValue& value) override;

 private:
  int maxLength_ = 0;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  TNotifyEvent OnClick;
  // Presses the button as the user would; does nothing while it is disabled.
  void Click();
  void SetCaption(const AnsiString& caption) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  TNotifyEvent OnClick;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void SetCaption(const AnsiString& caption) override;
  void SetProperty(const std::string& name, const PropValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  bool checked_ = false;
};

class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* owner);
  TNotifyEvent OnChange;
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);
  // How far an arrow key moves the slider, and how far Page Up, Page Down
  // and a click beside the thumb move it.
  int LineSize() const { return lineSize_; }
  void SetLineSize(int size);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int size);
  // The distance between two tick marks.
  int Frequency() const { return frequency_; }
  void SetFrequency(int frequency);
  void SetProperty(const std::string& name, const PropValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  enum class Ticks { BottomRight, TopLeft, Both };
  enum class TickStyle { Auto, Manual, None };
  // Changes Min, Max and Position in one go, clamping Position; raises
  // OnChange when Position ends up different.
  void SetRange(int min, int max, int position);
  void MirrorRange();
  void MirrorTicks();
  void UserScrolled();

  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int lineSize_ = 1;
  int pageSize_ = 2;
  int frequency_ = 1;
  bool vertical_ = false;
  Ticks ticks_ = Ticks::BottomRight;
  TickStyle tickStyle_ = TickStyle::Auto;
};

// Shows a picture at its natural size, one screen pixel per picture pixel.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* Picture() const { return picture_.get(); }
  void SetProperty(const std::string& name, const PropValue& value) override;

 private:
  std::unique_ptr<TPicture> picture_;
};

}  // namespace vcl
