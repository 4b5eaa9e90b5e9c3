#include "vcl/Controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>

#include <algorithm>
#include <cstring>
#include <functional>

#include "vcl/Forms.h"
#include "vcl/QtSupport.h"

namespace vcl {

using namespace detail;

namespace {

// The frame of a group box, with the caption drawn by hand: QGroupBox would
// make an access key of any '&' in the text and lets the style place the
// title, while the caption here is a status line that must start 8 pixels in
// and be cut at the frame's right edge, whatever it says.
class GroupBoxWidget : public QGroupBox {
 public:
  GroupBoxWidget() { setFocusPolicy(Qt::NoFocus); }

  void SetCaption(const QString& caption) {
    caption_ = caption;
    // Screen readers read the status line through the frame's name.
    setAccessibleName(caption);
    setAccessibleDescription(caption);
    update();
  }

  static constexpr int kCaptionIndent = 8;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;

    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, lineY, width(), height() - lineY);
    frame.features = QStyleOptionFrame::None;
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);

    if (caption_.isEmpty()) return;
    const QString line = OneLine(caption_);
    const QRect textRect(kCaptionIndent, 0, metrics.horizontalAdvance(line), metrics.height());
    // The text stands on the frame's own background, interrupting the top
    // edge, and nothing of it goes past the frame's right edge.
    painter.setClipRect(rect());
    painter.fillRect(textRect, palette().brush(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
  }

 private:
  static QString OneLine(QString text) {
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
  }

  QString caption_;
};

// Draws the button's parts as Qt does, with the caption's font fitted to the
// room the style leaves for it.
void PaintFitted(QWidget* widget, QStyleOptionButton& option, QStyle::SubElement contents,
                 QStyle::ControlElement element, int margin) {
  QStylePainter painter(widget);
  const QRect room = widget->style()->subElementRect(contents, &option, widget);
  const QFont fitted = FittedFont(widget->font(), option.text, room.width() - margin);
  if (fitted != widget->font()) {
    painter.setFont(fitted);
    option.fontMetrics = QFontMetrics(fitted);
  }
  painter.drawControl(element, option);
}

class CheckBoxWidget : public QCheckBox {
 protected:
  void paintEvent(QPaintEvent*) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFitted(this, option, QStyle::SE_CheckBoxContents, QStyle::CE_CheckBox, 1);
  }
};

class LabelWidget : public QLabel {
 public:
  std::function<void()> fontChanged;

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && fontChanged) fontChanged();
  }
};

// A push button that is never a default button: Enter and Return press it
// only while it has the focus, as Space does. Its access key presses it at
// once, like a click, rather than after Qt's 100 ms of animation.
class ButtonWidget : public QPushButton {
 public:
  ButtonWidget() {
    setAutoDefault(false);
    setDefault(false);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
      if (isEnabled()) click();
      return true;
    }
    return QPushButton::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Enter on the keypad comes with the keypad modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
      if (!event->isAutoRepeat()) click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFitted(this, option, QStyle::SE_PushButtonContents, QStyle::CE_PushButton, 4);
  }
};

// Shows the picture's bitmap at its natural size in its own colour table.
class ImageWidget : public QWidget {
 public:
  explicit ImageWidget(const TPicture* picture) : picture_(picture) {
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TBitmap* bitmap = picture_->Bitmap();
    QImage image(TBitmap::kWidth, TBitmap::kHeight, QImage::Format_Indexed8);
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | bitmap->PaletteColor(i);
    image.setColorTable(colors);
    for (int row = 0; row < TBitmap::kHeight; ++row)
      std::memcpy(image.scanLine(row), bitmap->ScanLine(row), TBitmap::kWidth);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }

 private:
  const TPicture* picture_;
};

QSlider::TickPosition TickPositionFor(bool none, bool topLeft, bool both) {
  if (none) return QSlider::NoTicks;
  if (both) return QSlider::TicksBothSides;
  return topLeft ? QSlider::TicksAbove : QSlider::TicksBelow;
}

}  // namespace

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  if (TWinControl* parent = parent_) {
    std::erase(parent->controls_, this);
    parent_ = nullptr;
    parent->TabChainChanged();
  }
  // The widget takes its child widgets with it; their controls notice it
  // through the destroyed signal below.
  delete widget_;
}

void TControl::SetWidget(QWidget* widget) {
  widget_ = widget;
  // A parent widget deletes its children, which may happen before their
  // controls are destroyed (a frame created after the edits it holds).
  QObject::connect(widget, &QObject::destroyed, [this] { widget_ = nullptr; });
  widget->setEnabled(enabled_);
  ApplyVisible();
}

void TControl::ApplyVisible() {
  if (!widget_) return;
  if (parent_ || IsTopLevel())
    widget_->setVisible(visible_);
  else
    widget_->hide();  // a control without a parent is no window of its own
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  TWinControl* const previous = parent_;
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  if (widget_) {
    const QRect geometry = widget_->geometry();
    widget_->setParent(parent_ ? parent_->ClientArea() : nullptr);
    widget_->setGeometry(geometry);
    ApplyVisible();
  }
  // The chain of the Tab key runs through the controls of the window.
  if (previous) previous->TabChainChanged();
  if (parent_) parent_->TabChainChanged();
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }

void TControl::SetBounds(int left, int top, int width, int height) {
  if (widget_) widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (widget_) {
    const QSignalBlocker blocker(widget_);
    widget_->setEnabled(enabled);
  }
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  const QSignalBlocker blocker(widget_);
  ApplyVisible();
}

void TControl::SetCaption(const AnsiString& caption) { caption_ = caption; }

void TControl::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Left") {
    SetBounds(IntValue(name, value), Top(), Width(), Height());
  } else if (name == "Top") {
    SetBounds(Left(), IntValue(name, value), Width(), Height());
  } else if (name == "Width") {
    SetBounds(Left(), Top(), IntValue(name, value), Height());
  } else if (name == "Height") {
    SetBounds(Left(), Top(), Width(), IntValue(name, value));
  } else if (name == "Caption") {
    SetCaption(StringValue(name, value));
  } else if (name == "Visible") {
    SetVisible(BoolValue(name, value));
  } else if (name == "Enabled") {
    SetEnabled(BoolValue(name, value));
  } else if (name == "ParentFont") {
    // Setting a font of its own already cut the tie to the parent's font;
    // True ties it again.
    if (BoolValue(name, value) && widget_) widget_->setFont(QFont());
  } else if (name == "AutoSize") {
    // Only labels follow their content; for the rest the description's size
    // is already the one the control has.
    BoolValue(name, value);
  } else if (widget_ && ApplyFontProperty(widget_, name, value)) {
  } else {
    TComponent::SetProperty(name, value);
  }
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::~TWinControl() {
  // Children that outlive this control lose their parent; their widgets have
  // gone with ours or go when their controls are destroyed.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

void TWinControl::SetTabOrder(int order) {
  tabOrder_ = order;
  TabChainChanged();
}

void TWinControl::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  ApplyFocusPolicy();
}

void TWinControl::SetFocusable(bool focusable) {
  focusable_ = focusable;
  ApplyFocusPolicy();
}

void TWinControl::ApplyFocusPolicy() {
  if (!Widget()) return;
  Widget()->setFocusPolicy(!focusable_ ? Qt::NoFocus : tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::TabChainChanged() {
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  if (auto* form = dynamic_cast<TForm*>(top)) form->UpdateTabOrder();
}

void TWinControl::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "TabOrder") {
    SetTabOrder(IntValue(name, value));
  } else if (name == "TabStop") {
    SetTabStop(BoolValue(name, value));
  } else {
    TControl::SetProperty(name, value);
  }
}

// ---------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  SetWidget(new GroupBoxWidget);
  SetFocusable(false);
  SetTabStop(false);
}

void TGroupBox::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  // Shown as it stands: the status line shows paths, and an '&' in a path
  // is a character like any other.
  if (auto* box = static_cast<GroupBoxWidget*>(Widget())) box->SetCaption(DisplayText(caption));
}

// ---------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  auto* label = new LabelWidget;
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  label->fontChanged = [this] { AdjustSize(); };
  SetWidget(label);
}

TLabel::~TLabel() {
  if (auto* label = static_cast<LabelWidget*>(Widget())) label->fontChanged = nullptr;
}

void TLabel::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  ShowCaption();
}

void TLabel::ShowCaption() {
  auto* label = static_cast<QLabel*>(Widget());
  if (!label) return;
  const QString text = DisplayText(Caption());
  // With a buddy the label turns '&' into its access key itself; without one
  // it would show the marks, so they go.
  label->setText(label->buddy() ? text : StripAccessKey(text));
  if (QWidget* buddy = label->buddy()) buddy->setAccessibleName(StripAccessKey(text).trimmed());
  AdjustSize();
}

void TLabel::AdjustSize() {
  auto* label = static_cast<QLabel*>(Widget());
  if (!autoSize_ || !label) return;
  const QFontMetrics metrics(label->font());
  const QString shown = StripAccessKey(DisplayText(Caption()));
  label->resize(metrics.horizontalAdvance(shown), metrics.height());
}

void TLabel::SetFocusControl(TWinControl* control) {
  focusWatch_.reset();
  // A control without its widget is on its way out already.
  focusControl_ = control && control->Widget() ? control : nullptr;
  if (auto* label = static_cast<QLabel*>(Widget())) label->setBuddy(focusControl_ ? focusControl_->Widget() : nullptr);
  if (focusControl_) {
    focusWatch_ = std::make_unique<QObject>();
    QObject::connect(focusControl_->Widget(), &QObject::destroyed, focusWatch_.get(), [this] { FocusControlGone(); });
  }
  ShowCaption();
}

void TLabel::FocusControlGone() {
  focusControl_ = nullptr;
  if (auto* label = static_cast<QLabel*>(Widget())) label->setBuddy(nullptr);
  // Without a buddy the label shows no access key, so its marks go.
  ShowCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "FocusControl") {
    const std::string& target = IdentValue(name, value);
    TComponent* component = Owner() ? Owner()->FindComponent(target) : nullptr;
    auto* control = dynamic_cast<TWinControl*>(component);
    if (!control) ThrowBadValue(name, value);
    SetFocusControl(control);
  } else if (name == "AutoSize") {
    SetAutoSize(BoolValue(name, value));
  } else {
    TControl::SetProperty(name, value);
    // A size, caption or font from the description gives way to the
    // caption's own size while AutoSize is on.
    AdjustSize();
  }
}

// ---------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetWidget(new QLineEdit);
  ApplyFocusPolicy();
}

AnsiString TEdit::Text() const {
  auto* edit = static_cast<QLineEdit*>(Widget());
  return edit ? QStringToAnsi(edit->text()) : AnsiString();
}

void TEdit::SetText(const AnsiString& text) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  if (!edit) return;
  const QSignalBlocker blocker(edit);
  edit->setText(AnsiToQString(text));
}

void TEdit::SetMaxLength(int length) {
  maxLength_ = std::max(0, length);
  // One byte of the code page is one character, and every character of the
  // code page is one UTF-16 unit, so the limit carries over as it is.
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    const QSignalBlocker blocker(edit);
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  }
}

void TEdit::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Text") {
    SetText(StringValue(name, value));
  } else if (name == "MaxLength") {
    SetMaxLength(IntValue(name, value));
  } else {
    TWinControl::SetProperty(name, value);
  }
}

// ---------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  auto* button = new ButtonWidget;
  QObject::connect(button, &QAbstractButton::clicked, button, [this] { InvokeGuarded(OnClick, this); });
  SetWidget(button);
  ApplyFocusPolicy();
}

void TButton::Click() {
  // QAbstractButton::click does nothing while the button is disabled.
  if (auto* button = static_cast<QPushButton*>(Widget())) button->click();
}

void TButton::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  // The button makes Alt+letter of the '&' in its text.
  if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(DisplayText(caption));
}

void TButton::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnClick")
    OnClick = std::move(handler);
  else
    TWinControl::SetEvent(name, std::move(handler));
}

// ---------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  auto* box = new CheckBoxWidget;
  // Only what the user does reaches this: the setter blocks the signal.
  QObject::connect(box, &QAbstractButton::toggled, box, [this](bool checked) {
    checked_ = checked;
    InvokeGuarded(OnClick, this);
  });
  SetWidget(box);
  ApplyFocusPolicy();
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (auto* box = static_cast<QCheckBox*>(Widget())) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
  }
  InvokeGuarded(OnClick, this);
}

void TCheckBox::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  if (auto* box = static_cast<QCheckBox*>(Widget())) box->setText(DisplayText(caption));
}

void TCheckBox::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Checked")
    SetChecked(BoolValue(name, value));
  else
    TWinControl::SetProperty(name, value);
}

void TCheckBox::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnClick")
    OnClick = std::move(handler);
  else
    TWinControl::SetEvent(name, std::move(handler));
}

// ---------------------------------------------------------------------------
// TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setTracking(true);
  // Every scroll action of the user (a key, a click beside the thumb, each
  // step of a held button, each move of a drag, the wheel) is one
  // notification; the slider has already moved when it arrives.
  QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this](int) { UserScrolled(); });
  // The end of a drag is one more, even though the position stays.
  QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [this] { UserScrolled(); });
  SetWidget(slider);
  MirrorRange();
  MirrorTicks();
  ApplyFocusPolicy();
}

void TTrackBar::UserScrolled() {
  auto* slider = static_cast<QSlider*>(Widget());
  if (!slider) return;
  position_ = slider->sliderPosition();
  InvokeGuarded(OnChange, this);
}

void TTrackBar::MirrorRange() {
  auto* slider = static_cast<QSlider*>(Widget());
  if (!slider) return;
  const QSignalBlocker blocker(slider);
  slider->setRange(min_, max_);
  slider->setValue(position_);
  slider->setSingleStep(lineSize_);
  slider->setPageStep(pageSize_);
}

void TTrackBar::MirrorTicks() {
  auto* slider = static_cast<QSlider*>(Widget());
  if (!slider) return;
  const QSignalBlocker blocker(slider);
  slider->setOrientation(vertical_ ? Qt::Vertical : Qt::Horizontal);
  slider->setTickInterval(frequency_);
  // Manual ticks would be set one by one; without any, only the ends remain,
  // which the slider's own ends show already.
  slider->setTickPosition(TickPositionFor(tickStyle_ != TickStyle::Auto, ticks_ == Ticks::TopLeft,
                                          ticks_ == Ticks::Both));
}

void TTrackBar::SetRange(int min, int max, int position) {
  if (max < min) return;  // such a range is refused as a whole
  const int clamped = std::clamp(position, min, max);
  const bool changed = clamped != position_;
  min_ = min;
  max_ = max;
  position_ = clamped;
  MirrorRange();
  if (changed) InvokeGuarded(OnChange, this);
}

void TTrackBar::SetMin(int value) { SetRange(value, max_, position_); }
void TTrackBar::SetMax(int value) { SetRange(min_, value, position_); }
void TTrackBar::SetPosition(int value) { SetRange(min_, max_, value); }

void TTrackBar::SetLineSize(int size) {
  lineSize_ = std::max(1, size);
  MirrorRange();
}

void TTrackBar::SetPageSize(int size) {
  pageSize_ = std::max(1, size);
  MirrorRange();
}

void TTrackBar::SetFrequency(int frequency) {
  frequency_ = std::max(1, frequency);
  MirrorTicks();
}

void TTrackBar::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Min") {
    SetMin(IntValue(name, value));
  } else if (name == "Max") {
    SetMax(IntValue(name, value));
  } else if (name == "Position") {
    SetPosition(IntValue(name, value));
  } else if (name == "LineSize") {
    SetLineSize(IntValue(name, value));
  } else if (name == "PageSize") {
    SetPageSize(IntValue(name, value));
  } else if (name == "Frequency") {
    SetFrequency(IntValue(name, value));
  } else if (name == "Orientation") {
    const std::string& ident = IdentValue(name, value);
    if (ident == "trHorizontal") vertical_ = false;
    else if (ident == "trVertical") vertical_ = true;
    else ThrowBadValue(name, value);
    MirrorTicks();
  } else if (name == "TickMarks") {
    const std::string& ident = IdentValue(name, value);
    if (ident == "tmBottomRight") ticks_ = Ticks::BottomRight;
    else if (ident == "tmTopLeft") ticks_ = Ticks::TopLeft;
    else if (ident == "tmBoth") ticks_ = Ticks::Both;
    else ThrowBadValue(name, value);
    MirrorTicks();
  } else if (name == "TickStyle") {
    const std::string& ident = IdentValue(name, value);
    if (ident == "tsAuto") tickStyle_ = TickStyle::Auto;
    else if (ident == "tsManual") tickStyle_ = TickStyle::Manual;
    else if (ident == "tsNone") tickStyle_ = TickStyle::None;
    else ThrowBadValue(name, value);
    MirrorTicks();
  } else {
    TWinControl::SetProperty(name, value);
  }
}

void TTrackBar::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnChange")
    OnChange = std::move(handler);
  else
    TWinControl::SetEvent(name, std::move(handler));
}

// ---------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TControl(owner), picture_(std::make_unique<TPicture>()) {
  auto* image = new ImageWidget(picture_.get());
  SetWidget(image);
  picture_->OnChange = [this] {
    if (Widget()) Widget()->update();
  };
}

TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetProperty(const std::string& name, const PropValue& value) {
  // The widget may have gone with its parent's; the value is checked all the same.
  QWidget* widget = Widget();
  if (name == "Picture.Data") {
    if (value.kind != PropValue::Kind::Bytes) ThrowBadValue(name, value);
    picture_->Bitmap()->LoadFromBytes(value.bytes);
    picture_->Changed();
  } else if (name == "Constraints.MinWidth") {
    const int width = std::max(0, IntValue(name, value));
    if (widget) widget->setMinimumWidth(width);
  } else if (name == "Constraints.MinHeight") {
    const int height = std::max(0, IntValue(name, value));
    if (widget) widget->setMinimumHeight(height);
  } else if (name == "Constraints.MaxWidth") {
    const int width = IntValue(name, value);
    if (widget) widget->setMaximumWidth(width > 0 ? width : QWIDGETSIZE_MAX);  // 0: no limit
  } else if (name == "Constraints.MaxHeight") {
    const int height = IntValue(name, value);
    if (widget) widget->setMaximumHeight(height > 0 ? height : QWIDGETSIZE_MAX);
  } else {
    TControl::SetProperty(name, value);
  }
}

}  // namespace vcl
