// The Qt peers of the controls: widgets that mirror what their control hands
// them and report what the user does to it.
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
#include <QApplication>
#include <QValidator>

#include <algorithm>
#include <cstring>

#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl::qt {

// ---------------------------------------------------------------------------
// QtControl

QtControl::~QtControl() { delete widget_; }

void QtControl::SetParent(peers::ControlPeer* parent) {
  const QRect geometry = widget_->geometry();
  auto* container = dynamic_cast<QtControl*>(parent);
  widget_->setParent(container ? container->ClientArea() : nullptr);
  widget_->setGeometry(geometry);
}

void QtControl::SetBounds(const peers::Rect& bounds) {
  widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void QtControl::SetEnabled(bool enabled) {
  const QSignalBlocker blocker(widget_);
  widget_->setEnabled(enabled);
}

void QtControl::SetVisible(bool visible) {
  const QSignalBlocker blocker(widget_);
  widget_->setVisible(visible);
}

namespace {

void ApplyTextColor(QWidget* widget, const peers::TextColor& color) {
  std::optional<QColor> fixed;
  switch (color.kind) {
    case peers::TextColor::Kind::System: break;
    case peers::TextColor::Kind::Rgb: fixed = QColor(QRgb(color.rgb)); break;
    case peers::TextColor::Kind::Window: fixed = widget->palette().color(QPalette::Base); break;
    case peers::TextColor::Kind::ButtonFace: fixed = widget->palette().color(QPalette::Button); break;
    case peers::TextColor::Kind::Highlight: fixed = widget->palette().color(QPalette::Highlight); break;
    case peers::TextColor::Kind::HighlightText: fixed = widget->palette().color(QPalette::HighlightedText); break;
    case peers::TextColor::Kind::GrayText: fixed = widget->palette().color(QPalette::PlaceholderText); break;
  }
  QPalette palette = widget->palette();
  // The system's text colours go back in, so that a colour set earlier does
  // not outlive a later setting of the system's own.
  const QPalette system = QApplication::palette(widget);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (fixed) {
      palette.setColor(role, *fixed);
      continue;
    }
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, system.brush(group, role));
  }
  widget->setPalette(palette);
}

}  // namespace

void QtControl::SetFont(const peers::FontSpec& wanted) {
  if (!wanted.name && !wanted.height && !wanted.pointSize && !wanted.style) {
    // Nothing of its own: the parent's font.
    widget_->setFont(QFont());
  } else {
    QFont font = widget_->font();
    if (wanted.name) {
      InstallFontSubstitutes();
      font.setFamily(FromUtf8(*wanted.name));
    }
    if (wanted.height) font.setPixelSize(PixelSizeForCharacterHeight(*wanted.height));
    if (wanted.pointSize) font.setPointSize(*wanted.pointSize);
    if (wanted.style) {
      font.setBold(*wanted.style & peers::fsBold);
      font.setItalic(*wanted.style & peers::fsItalic);
      font.setUnderline(*wanted.style & peers::fsUnderline);
      font.setStrikeOut(*wanted.style & peers::fsStrikeOut);
    }
    widget_->setFont(font);
  }
  if (wanted.color && wanted.color != color_) ApplyTextColor(widget_, *wanted.color);
  color_ = wanted.color;
}

void QtControl::SetFocusPolicy(peers::FocusPolicy policy) {
  switch (policy) {
    case peers::FocusPolicy::None: widget_->setFocusPolicy(Qt::NoFocus); break;
    case peers::FocusPolicy::Click: widget_->setFocusPolicy(Qt::ClickFocus); break;
    case peers::FocusPolicy::TabAndClick: widget_->setFocusPolicy(Qt::StrongFocus); break;
  }
}

void QtControl::SetAccessibleName(const std::string& name) { widget_->setAccessibleName(FromUtf8(name)); }

void QtControl::SetSizeLimits(peers::Size smallest, peers::Size largest) {
  widget_->setMinimumSize(smallest.width, smallest.height);
  widget_->setMaximumSize(largest.width > 0 ? largest.width : QWIDGETSIZE_MAX,
                          largest.height > 0 ? largest.height : QWIDGETSIZE_MAX);
}

void QtControl::SetFocus(bool byAccessKey) {
  if (byAccessKey) {
    widget_->setFocus(Qt::ShortcutFocusReason);
    widget_->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  } else {
    widget_->setFocus(Qt::OtherFocusReason);
  }
}

namespace {

// ---------------------------------------------------------------------------
// Frame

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
    const QString& line = caption_;
    const QRect textRect(kCaptionIndent, 0, metrics.horizontalAdvance(line), metrics.height());
    // The text stands on the frame's own background, interrupting the top
    // edge, and nothing of it goes past the frame's right edge.
    painter.setClipRect(rect());
    painter.fillRect(textRect, palette().brush(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
  }

 private:
  QString caption_;
};

class QtGroupBox : public QtControl, public peers::GroupBoxPeer {
 public:
  QtGroupBox() : QtControl(new GroupBoxWidget) {}
  void SetCaption(const std::string& caption) override {
    static_cast<GroupBoxWidget*>(Widget())->SetCaption(FromUtf8(caption));
  }
};

// ---------------------------------------------------------------------------
// Buttons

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

// A push button that is never a default button; its keys and its access key
// go to the control, which decides what they do.
class ButtonWidget : public QPushButton {
 public:
  explicit ButtonWidget(peers::ButtonSink& sink) : sink_(sink) {
    setAutoDefault(false);
    setDefault(false);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
      sink_.AccessKeyPressed();
      return true;
    }
    return QPushButton::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // Enter on the keypad comes with the keypad modifier.
      const bool modified = (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
      if (sink_.EnterPressed(modified, event->isAutoRepeat())) {
        event->accept();
        return;
      }
    }
    QPushButton::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFitted(this, option, QStyle::SE_PushButtonContents, QStyle::CE_PushButton, 4);
  }

 private:
  peers::ButtonSink& sink_;
};

class QtButton : public QtControl, public peers::ButtonPeer {
 public:
  explicit QtButton(peers::ButtonSink& sink) : QtControl(new ButtonWidget(sink)) {
    QObject::connect(Button(), &QAbstractButton::clicked, Button(), [&sink] { sink.UserClicked(); });
  }
  // The button makes Alt+letter of the '&' in its text.
  void SetCaption(const std::string& caption) override { Button()->setText(FromUtf8(caption)); }

 private:
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
};

// A check box whose access key goes to the control, which decides what it
// does, as the button's does.
class CheckBoxWidget : public QCheckBox {
 public:
  explicit CheckBoxWidget(peers::CheckBoxSink& sink) : sink_(sink) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
      sink_.AccessKeyPressed();
      return true;
    }
    return QCheckBox::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFitted(this, option, QStyle::SE_CheckBoxContents, QStyle::CE_CheckBox, 1);
  }

 private:
  peers::CheckBoxSink& sink_;
};

class QtCheckBox : public QtControl, public peers::CheckBoxPeer {
 public:
  explicit QtCheckBox(peers::CheckBoxSink& sink) : QtControl(new CheckBoxWidget(sink)) {
    // Only what the user does reaches this: SetChecked blocks the signal.
    QObject::connect(Box(), &QAbstractButton::toggled, Box(), [&sink](bool checked) { sink.UserToggled(checked); });
  }
  void SetCaption(const std::string& caption) override { Box()->setText(FromUtf8(caption)); }
  void SetChecked(bool checked) override {
    const QSignalBlocker blocker(Box());
    Box()->setChecked(checked);
  }

 private:
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
};

// ---------------------------------------------------------------------------
// Edit box

// The number of characters in text; a surrogate pair is one.
qsizetype CharacterCount(const QString& text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++count)
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
  return count;
}

// Where the first `characters` characters of text end, in UTF-16 units.
qsizetype UnitsOf(const QString& text, qsizetype characters) {
  qsizetype i = 0;
  for (; i < text.size() && characters > 0; ++i, --characters)
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
  return i;
}

// Hands every change of the box's text that is not the control's own
// (typing, pasting, deleting, undo, a drop, an input method) to the control
// before the box takes it, and puts in what the control keeps. QLineEdit
// runs its validator on each change and shows what the validator left.
class EditValidator : public QValidator {
 public:
  EditValidator(QObject* parent, peers::EditSink& sink) : QValidator(parent), sink_(sink) {}
  bool ownChange = false;

  State validate(QString& input, int& pos) const override {
    if (ownChange) return Acceptable;
    const std::string typed = ToUtf8(input);
    const std::string kept = sink_.UserEdited(typed);
    if (kept != typed) {
      const QString shown = FromUtf8(kept);
      // The cursor keeps its place counted from the end of the text.
      const qsizetype after = CharacterCount(input.mid(pos));
      pos = static_cast<int>(UnitsOf(shown, std::max<qsizetype>(0, CharacterCount(shown) - after)));
      input = shown;
    }
    return Acceptable;
  }

 private:
  peers::EditSink& sink_;
};

class QtEdit : public QtControl, public peers::EditPeer {
 public:
  explicit QtEdit(peers::EditSink& sink) : QtControl(new QLineEdit) {
    validator_ = new EditValidator(Line(), sink);
    Line()->setValidator(validator_);
    // The limit is the control's (UserEdited); QLineEdit's own would count
    // UTF-16 units and could cut a character in half.
    Line()->setMaxLength(32767);
  }
  void SetText(const std::string& text) override {
    const QSignalBlocker blocker(Line());
    validator_->ownChange = true;
    Line()->setText(FromUtf8(text));
    validator_->ownChange = false;
  }

 private:
  QLineEdit* Line() const { return static_cast<QLineEdit*>(Widget()); }
  EditValidator* validator_ = nullptr;
};

// ---------------------------------------------------------------------------
// Slider

peers::ScrollAction ActionFor(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub: return peers::ScrollAction::LineStep;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub: return peers::ScrollAction::PageStep;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: return peers::ScrollAction::ToEnd;
    case QAbstractSlider::SliderMove: return peers::ScrollAction::Drag;
    default: return peers::ScrollAction::Wheel;
  }
}

class QtTrackBar : public QtControl, public peers::TrackBarPeer {
 public:
  explicit QtTrackBar(peers::TrackBarSink& sink) : QtControl(new QSlider(Qt::Horizontal)) {
    Slider()->setTracking(true);
    // Every scroll action of the user (a key, a click beside the thumb, each
    // step of a held button, each move of a drag, the wheel) is one
    // notification; the slider has already moved when it arrives.
    QObject::connect(Slider(), &QAbstractSlider::actionTriggered, Slider(), [this, &sink](int action) {
      sink.UserScrolled(ActionFor(action), Slider()->sliderPosition());
    });
    // The end of a drag is one more, even though the position stays.
    QObject::connect(Slider(), &QAbstractSlider::sliderReleased, Slider(), [this, &sink] {
      sink.UserScrolled(peers::ScrollAction::DragEnd, Slider()->sliderPosition());
    });
  }
  void SetRange(const peers::TrackBarState& state) override {
    const QSignalBlocker blocker(Slider());
    Slider()->setRange(state.min, state.max);
    Slider()->setValue(state.position);
    Slider()->setSingleStep(state.lineSize);
    Slider()->setPageStep(state.pageSize);
  }
  void SetTicks(const peers::TickState& ticks) override {
    const QSignalBlocker blocker(Slider());
    Slider()->setOrientation(ticks.vertical ? Qt::Vertical : Qt::Horizontal);
    Slider()->setTickInterval(ticks.frequency);
    switch (ticks.marks) {
      case peers::TickMarks::None: Slider()->setTickPosition(QSlider::NoTicks); break;
      case peers::TickMarks::Both: Slider()->setTickPosition(QSlider::TicksBothSides); break;
      case peers::TickMarks::TopLeft: Slider()->setTickPosition(QSlider::TicksAbove); break;
      case peers::TickMarks::BottomRight: Slider()->setTickPosition(QSlider::TicksBelow); break;
    }
  }

 private:
  QSlider* Slider() const { return static_cast<QSlider*>(Widget()); }
};

// ---------------------------------------------------------------------------
// Label

class LabelWidget : public QLabel {
 public:
  explicit LabelWidget(peers::LabelSink& sink) : sink_(sink) {}

 protected:
  bool event(QEvent* event) override {
    // The access key (Qt makes one of the '&' while the label has a buddy)
    // goes to the control, which moves the focus.
    if (event->type() == QEvent::Shortcut && buddy()) {
      sink_.AccessKeyPressed();
      return true;
    }
    return QLabel::event(event);
  }

 private:
  peers::LabelSink& sink_;
};

class QtLabel : public QtControl, public peers::LabelPeer {
 public:
  explicit QtLabel(peers::LabelSink& sink) : QtControl(new LabelWidget(sink)) {
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  void SetCaption(const std::string& caption, bool) override { Label()->setText(FromUtf8(caption)); }
  void SetFocusControl(peers::ControlPeer* control) override {
    auto* peer = dynamic_cast<QtControl*>(control);
    Label()->setBuddy(peer ? peer->Widget() : nullptr);
  }
  peers::Size TextExtent(const std::string& text) const override {
    const QFontMetrics metrics(Label()->font());
    return {metrics.horizontalAdvance(FromUtf8(text)), metrics.height()};
  }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
};

// ---------------------------------------------------------------------------
// Picture

// Shows the picture at its natural size in its own colour table.
class ImageWidget : public QWidget {
 public:
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }
};

class QtImage : public QtControl, public peers::ImagePeer {
 public:
  QtImage() : QtControl(new ImageWidget) {}
  void ShowImage(const peers::IndexedImage& image) override {
    static_cast<ImageWidget*>(Widget())->image = ToQImage(image);
    Widget()->update();
  }
};

}  // namespace

std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink) { return std::make_unique<QtButton>(sink); }
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink) {
  return std::make_unique<QtCheckBox>(sink);
}
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink) { return std::make_unique<QtEdit>(sink); }
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink) {
  return std::make_unique<QtTrackBar>(sink);
}
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink) { return std::make_unique<QtLabel>(sink); }
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox() { return std::make_unique<QtGroupBox>(); }
std::unique_ptr<peers::ImagePeer> MakeImage() { return std::make_unique<QtImage>(); }

}  // namespace vcl::qt
