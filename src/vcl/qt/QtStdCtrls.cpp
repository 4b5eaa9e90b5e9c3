// The Qt peers of the standard controls: the frame with its status line, the
// push button, the check box, the edit box and the label.
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QValidator>

#include <algorithm>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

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
    const auto caret = static_cast<std::size_t>(CharacterCount(input.left(pos)));
    const peers::EditAnswer answer = sink_.UserEdited(typed, caret);
    if (answer.text != typed) {
      input = FromUtf8(answer.text);
      pos = static_cast<int>(UnitsOf(input, static_cast<qsizetype>(answer.caret)));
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

}  // namespace

std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox() { return std::make_unique<QtGroupBox>(); }
std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink) { return std::make_unique<QtButton>(sink); }
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink) {
  return std::make_unique<QtCheckBox>(sink);
}
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink) { return std::make_unique<QtEdit>(sink); }
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink) { return std::make_unique<QtLabel>(sink); }

}  // namespace vcl::qt
