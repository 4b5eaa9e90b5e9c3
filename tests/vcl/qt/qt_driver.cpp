// The driver of the rule tests over the Qt widget set: real Qt widgets on
// the offscreen platform, played by the events that a person's actions
// produce, and read back from the widgets themselves.
//
// Keys and mouse buttons are QTest's key and mouse events, delivered through
// the application's event handling as the platform's would be: shortcuts
// and access keys take their real path (the shortcut map), and a disabled
// widget ignores them. Pasting goes through the application's clipboard and
// Ctrl+V; a menu command is its action triggered, an item that opens a menu
// has that menu opened. Message boxes and file dialogs are the real
// QMessageBox and QFileDialog, answered from inside their own loops as soon
// as they are shown: their buttons pressed, paths typed into the file-name
// box. A dialog that is still open after a deadline is closed, and the test
// fails instead of waiting for ever. The timers run on a clock of the test
// (real time cannot be waited for exactly), through the seam of the widget
// set.
#include "qt_driver.h"

#include "driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <deque>
#include <map>

#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtMenus.h"

namespace qt_driver {

QWidget* WidgetOf(const vcl::TControl& control) {
  const auto* peer = dynamic_cast<const vcl::qt::QtControl*>(control.Peer());
  return peer ? peer->Widget() : nullptr;
}

QWidget* ClientAreaOf(const vcl::TForm& form) {
  const auto* peer = dynamic_cast<const vcl::qt::QtControl*>(form.Peer());
  return peer ? peer->ClientArea() : nullptr;
}

QMenuBar* MenuBarOf(const vcl::TMainMenu& menu) {
  const auto* peer = dynamic_cast<const vcl::qt::QtMainMenu*>(menu.Peer());
  return peer ? peer->bar : nullptr;
}

QAction* ActionOf(const vcl::TMenuItem& item) {
  const auto* peer = dynamic_cast<const vcl::qt::QtMenuItem*>(item.Peer());
  return peer ? peer->action : nullptr;
}

}  // namespace qt_driver

namespace vcl_rules {

namespace {

using vcl::qt::FromUtf8;
using vcl::qt::ToUtf8;

// How long a dialog may stay open before it is closed for the test.
constexpr int kDialogDeadlineMs = 10000;

QWidget* Widget(const vcl::TControl& control) {
  QWidget* widget = qt_driver::WidgetOf(control);
  if (!widget) throw std::logic_error("control of another widget set: " + control.Name());
  return widget;
}

template <class W>
W* WidgetAs(const vcl::TControl& control) {
  auto* widget = qobject_cast<W*>(Widget(control));
  if (!widget) throw std::logic_error("control of another kind: " + control.Name());
  return widget;
}

vcl::TForm* FormOf(vcl::TControl& control) {
  vcl::TControl* top = &control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<vcl::TForm*>(top);
}

// --- The slider

QStyleOptionSlider SliderOption(const QSlider* slider) {
  // What QSlider::initStyleOption fills in (it is protected).
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider->orientation();
  option.maximum = slider->maximum();
  option.minimum = slider->minimum();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider->invertedAppearance();
  option.direction = Qt::LeftToRight;
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return option;
}

QRect SliderPart(const QSlider* slider, QStyle::SubControl part) {
  const QStyleOptionSlider option = SliderOption(slider);
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
}

// Where the pointer goes for the thumb to stand at `value`, when the thumb
// was taken at its centre: the inverse of what QSlider makes of a drag.
QPoint ThumbCentreAt(const QSlider* slider, int value) {
  const QRect groove = SliderPart(slider, QStyle::SC_SliderGroove);
  const QRect thumb = SliderPart(slider, QStyle::SC_SliderHandle);
  const QStyleOptionSlider option = SliderOption(slider);
  if (slider->orientation() == Qt::Horizontal) {
    const int span = groove.right() - thumb.width() + 1 - groove.x();
    const int x =
        groove.x() +
        QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span, option.upsideDown) +
        (thumb.center().x() - thumb.x());
    return {x, thumb.center().y()};
  }
  const int span = groove.bottom() - thumb.height() + 1 - groove.y();
  const int y = groove.y() +
                QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span, option.upsideDown) +
                (thumb.center().y() - thumb.y());
  return {thumb.center().x(), y};
}

// The notifications each slider sent: every action it triggered and every
// release of its thumb, the two signals of which the widget set makes one
// OnChange each. Counted from before the driver first acts on the slider.
class SliderWatch {
 public:
  void Watch(QSlider* slider) {
    if (counts_.count(slider)) return;
    counts_[slider] = 0;
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this, slider](int) { ++counts_[slider]; });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [this, slider] { ++counts_[slider]; });
    QObject::connect(slider, &QObject::destroyed, slider, [this, slider] { counts_.erase(slider); });
  }
  int Take(QSlider* slider) {
    const auto found = counts_.find(slider);
    if (found == counts_.end()) return 0;
    return std::exchange(found->second, 0);
  }
  void Reset() {
    for (auto& [slider, count] : counts_) count = 0;
  }

 private:
  std::map<QSlider*, int> counts_;
};

// The characters of a text one by one; a pair of surrogates is one.
std::vector<QString> Characters(const QString& text) {
  std::vector<QString> characters;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype length = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) length = 2;
    characters.push_back(text.mid(i, length));
    i += length - 1;
  }
  return characters;
}

// --- Dialogs

// The patterns of a Qt name filter: the words inside its last parentheses.
QStringList Patterns(const QString& filter) {
  const qsizetype open = filter.lastIndexOf(u'(');
  if (open < 0 || !filter.endsWith(u')')) return {};
  return filter.mid(open + 1, filter.size() - open - 2).split(u' ', Qt::SkipEmptyParts);
}

// Watches every widget that is shown for the dialogs of the test, and
// answers them from inside their own loop.
class DialogWatch : public QObject {
 public:
  std::deque<vcl::peers::BoxAnswer> boxAnswers;
  std::vector<Driver::ShownBox> boxes;
  std::deque<std::vector<std::string>> fileAnswers;
  vcl::peers::FileDialogSetup lastFileDialog;
  QPointer<QWidget> lastFileDialogOwner;
  std::vector<std::string> fileDialogWarnings;
  Driver::WarningCaptions fileDialogWarningCaptions;
  bool expired = false;
  // While set, dialogs are left to the test that drives them itself.
  bool standAside = false;

  void Reset() {
    boxAnswers.clear();
    boxes.clear();
    fileAnswers.clear();
    lastFileDialog = {};
    lastFileDialogOwner = nullptr;
    fileDialogWarnings.clear();
    fileDialogWarningCaptions = {};
    expired = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (standAside || event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      Seen(box);
    } else if (auto* files = qobject_cast<QFileDialog*>(watched)) {
      Seen(files);
    }
    return false;
  }

 private:
  // Closes a dialog still open after the deadline, so that its loop ends.
  void Deadline(QDialog* dialog) {
    QTimer::singleShot(kDialogDeadlineMs, dialog, [this, dialog] {
      if (!dialog->isVisible()) return;
      expired = true;
      ADD_FAILURE() << "a dialog was left open: " << ToUtf8(dialog->windowTitle());
      dialog->reject();
    });
  }

  void Seen(QMessageBox* box) {
    Deadline(box);
    // The warnings of a file dialog about a typed path, read and taken.
    if (qobject_cast<QFileDialog*>(box->parentWidget())) {
      fileDialogWarnings.push_back(ToUtf8(box->text()));
      fileDialogWarningCaptions.captions.push_back(ToUtf8(box->windowTitle()));
      fileDialogWarningCaptions.dialogTitle = ToUtf8(box->parentWidget()->windowTitle());
      QTimer::singleShot(0, box, [box] { Press(box, QMessageBox::AcceptRole); });
      return;
    }
    Driver::ShownBox shown{ToUtf8(box->text()), ToUtf8(box->windowTitle()), vcl::peers::BoxIcon::None, false};
    switch (box->icon()) {
      case QMessageBox::Critical: shown.icon = vcl::peers::BoxIcon::Error; break;
      case QMessageBox::Warning: shown.icon = vcl::peers::BoxIcon::Warning; break;
      case QMessageBox::Information: shown.icon = vcl::peers::BoxIcon::Information; break;
      case QMessageBox::Question: shown.icon = vcl::peers::BoxIcon::Question; break;
      case QMessageBox::NoIcon: break;
    }
    for (QAbstractButton* button : box->buttons())
      if (box->buttonRole(button) == QMessageBox::YesRole) shown.yesNo = true;
    boxes.push_back(shown);
    vcl::peers::BoxAnswer answer = shown.yesNo ? vcl::peers::BoxAnswer::Yes : vcl::peers::BoxAnswer::Ok;
    if (!boxAnswers.empty()) {
      answer = boxAnswers.front();
      boxAnswers.pop_front();
    }
    QTimer::singleShot(0, box, [box, answer] {
      switch (answer) {
        case vcl::peers::BoxAnswer::Yes: Press(box, QMessageBox::YesRole); break;
        case vcl::peers::BoxAnswer::No: Press(box, QMessageBox::NoRole); break;
        case vcl::peers::BoxAnswer::Ok: Press(box, QMessageBox::AcceptRole); break;
        // The window's close command, as the title bar's close button gives.
        case vcl::peers::BoxAnswer::ClosedByWindow: box->close(); break;
      }
    });
  }

  // Clicks the box's button of that role with the mouse.
  static void Press(QMessageBox* box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) != role) continue;
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
      return;
    }
    ADD_FAILURE() << "the message box has no button of role " << role;
  }

  void Seen(QFileDialog* files) {
    Deadline(files);
    lastFileDialog = Setup(files);
    lastFileDialogOwner = files->parentWidget();
    fileDialogWarnings.clear();
    fileDialogWarningCaptions = {};
    std::vector<std::string> typed;
    if (!fileAnswers.empty()) {
      typed = fileAnswers.front();
      fileAnswers.pop_front();
    }
    QTimer::singleShot(0, files, [files, typed] { Answer(files, typed); });
  }

  // The paths typed into the file-name box and taken with the dialog's
  // button one after the other, until the dialog closes; cancelled when it
  // takes none.
  static void Answer(QFileDialog* files, const std::vector<std::string>& typed) {
    QPointer<QFileDialog> dialog(files);
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!name || !buttons) {
      ADD_FAILURE() << "the file dialog has no file-name box or no buttons";
      files->reject();
      return;
    }
    // Typing goes to the box with the focus, in the active window: the
    // dialog follows what is typed there (it selects the files named).
    // (A warning about the path before had the focus meanwhile.)
    for (const std::string& path : typed) {
      files->activateWindow();
      if (!QTest::qWaitForWindowActive(files)) ADD_FAILURE() << "the file dialog did not become active";
      name->setFocus();
      name->selectAll();
      QTest::keyClick(name, Qt::Key_Delete);
      for (const QString& character : Characters(vcl::qt::PathText(path)))
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, character, Qt::NoModifier);
      // The completion list that typing opened goes, as Esc would close it.
      if (QCompleter* completer = name->completer(); completer && completer->popup()) completer->popup()->hide();
      QPushButton* take = buttons->button(files->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                         : QDialogButtonBox::Open);
      if (!take) {
        ADD_FAILURE() << "the file dialog has no button to take a path";
        break;
      }
      QTest::mouseClick(take, Qt::LeftButton, Qt::NoModifier, take->rect().center());
      if (!dialog || !dialog->isVisible()) return;
    }
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
      QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
    if (dialog && dialog->isVisible()) dialog->reject();
  }

  // What the dialog shows, in the class library's terms.
  static vcl::peers::FileDialogSetup Setup(QFileDialog* files) {
    vcl::peers::FileDialogSetup setup;
    setup.save = files->acceptMode() == QFileDialog::AcceptSave;
    setup.fileMustExist = !setup.save && files->fileMode() == QFileDialog::ExistingFile;
    setup.confirmOverwrite = setup.save && !files->testOption(QFileDialog::DontConfirmOverwrite);
    setup.sizable = files->isSizeGripEnabled();
    setup.title = ToUtf8(files->windowTitle());
    // Each filter: its description as the type list shows it, its patterns
    // as Qt matches names by them ("*" is every file, which the class
    // library calls "*.*").
    const QStringList matched = files->nameFilters();
    auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (qsizetype i = 0; i < matched.size(); ++i) {
      vcl::peers::FileFilter filter;
      filter.description = types && i < types->count() ? ToUtf8(types->itemText(static_cast<int>(i))) : "";
      for (QString glob : Patterns(matched.at(i))) {
        if (glob == u"*") glob = QStringLiteral("*.*");
        filter.patterns.push_back(ToUtf8(glob));
      }
      for (std::size_t p = 0; p < filter.patterns.size(); ++p) filter.pattern += (p ? ";" : "") + filter.patterns[p];
      setup.filters.push_back(filter);
    }
    setup.filterIndex = types ? types->currentIndex() : static_cast<int>(matched.indexOf(files->selectedNameFilter()));
    setup.defaultSuffix = ToUtf8(files->defaultSuffix());
    setup.folder = vcl::qt::PathBytes(files->directory().absolutePath());
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      setup.fileName = vcl::qt::PathBytes(name->text());
    return setup;
  }
};

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::Space: return Qt::Key_Space;
    case Key::Return: return Qt::Key_Return;
    case Key::Enter: return Qt::Key_Enter;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Left: return Qt::Key_Left;
    case Key::Right: return Qt::Key_Right;
    case Key::PageUp: return Qt::Key_PageUp;
    case Key::PageDown: return Qt::Key_PageDown;
    case Key::Home: return Qt::Key_Home;
    case Key::End: return Qt::Key_End;
    case Key::Tab: return Qt::Key_Tab;
  }
  return Qt::Key_unknown;
}

QString KeyText(Key key) {
  switch (key) {
    case Key::Space: return QStringLiteral(" ");
    case Key::Return:
    case Key::Enter: return QStringLiteral("\r");
    case Key::Escape: return QString(QChar(0x1B));
    case Key::Tab: return QStringLiteral("\t");
    default: return {};
  }
}

class QtDriver : public Driver {
 public:
  QtDriver() { qApp->installEventFilter(&dialogs_); }

  void LeaveDialogsToTheTest(bool leave) { dialogs_.standAside = leave; }

  void BeginTest() override {
    sliders_.Reset();
    dialogs_.Reset();
    dragging_ = nullptr;
    QCoreApplication::sendPostedEvents();
  }

  std::optional<std::string> Lacks(Capability capability) override {
    switch (capability) {
      case Capability::FileDrops: return "the Qt widget set takes no dropped files";
      case Capability::FakeTextMetrics: return kSystemTextMetrics;
      case Capability::EmptyDialogFolder:
        return "Qt's file dialog always shows a folder: given none, it opens in the last one it visited in the "
               "process, and shows an absolute name in a missing folder relative to that one, so the empty folder "
               "and the name as given cannot be read back from it (the component's choice is checked on the fake "
               "widget set)";
      default: return std::nullopt;
    }
  }

  void ShowActive(vcl::TForm& form) override {
    form.Show();
    QWidget* window = Widget(form);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the window did not become active";
  }

  bool ShownChecked(const vcl::TCheckBox& box) override { return WidgetAs<QCheckBox>(box)->isChecked(); }
  int ShownPosition(const vcl::TTrackBar& bar) override { return WidgetAs<QSlider>(bar)->value(); }
  int ShownMin(const vcl::TTrackBar& bar) override { return WidgetAs<QSlider>(bar)->minimum(); }
  int ShownMax(const vcl::TTrackBar& bar) override { return WidgetAs<QSlider>(bar)->maximum(); }
  std::string ShownText(const vcl::TEdit& edit) override { return ToUtf8(WidgetAs<QLineEdit>(edit)->text()); }
  bool ShownEnabled(const vcl::TControl& control) override { return Widget(control)->isEnabled(); }
  bool ShownVisible(const vcl::TControl& control) override {
    // Shown itself, inside its window; the window may be hidden still. A
    // widget without a parent is a window of its own, never shown.
    QWidget* widget = Widget(control);
    if (!widget->parentWidget()) return widget->isVisible();
    return widget->isVisibleTo(widget->window());
  }
  std::string ShownCaption(const vcl::TControl& control) override {
    QWidget* widget = Widget(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return ToUtf8(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return ToUtf8(label->text());
    // A frame draws its caption itself and names itself by it.
    if (qobject_cast<QGroupBox*>(widget)) return ToUtf8(widget->accessibleName());
    if (widget->isWindow()) return ToUtf8(widget->windowTitle());
    return {};
  }
  std::string ShownProgramName() override { return ToUtf8(QGuiApplication::applicationDisplayName()); }
  std::string AccessibleName(const vcl::TControl& control) override {
    // The name that accessibility tools read from the widget.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget(control));
    return accessible ? ToUtf8(accessible->text(QAccessible::Name)) : std::string();
  }
  bool HasFocus(const vcl::TWinControl& control) override { return Widget(control)->hasFocus(); }

  void Click(vcl::TControl& control) override {
    QWidget* widget = Widget(control);
    QPoint at = widget->rect().center();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      // A check box takes clicks on its box and its text only.
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      at = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    } else if (!qobject_cast<QAbstractButton*>(widget)) {
      throw std::logic_error("nothing to click on " + control.Name());
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  }

  void PressKey(vcl::TWinControl& control, KeyPress key) override {
    QWidget* widget = Widget(control);
    if (auto* slider = qobject_cast<QSlider*>(widget)) sliders_.Watch(slider);
    control.SetFocus();
    if (!widget->hasFocus() && control.TakesInput()) {
      // Keys reach only the active window: the person looks at it first.
      if (vcl::TForm* form = FormOf(control)) ShowActive(*form);
      control.SetFocus();
    }
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (key.shift) modifiers |= Qt::ShiftModifier;
    if (key.keypad) modifiers |= Qt::KeypadModifier;
    if (key.autoRepeat) {
      // A key held down: a repeat after the first press, a key press that
      // says the key was down already.
      QTest::simulateEvent(widget, true, QtKey(key.key), modifiers, KeyText(key.key), true);
      return;
    }
    QTest::sendKeyEvent(QTest::Click, widget, QtKey(key.key), KeyText(key.key), modifiers);
  }

  void PressAccessKey(vcl::TForm& form, char letter) override {
    QWidget* window = Widget(form);
    if (QApplication::activeWindow() != window) ShowActive(form);
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const auto key = static_cast<Qt::Key>(Qt::Key_A + (upper - 'A'));
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, Qt::AltModifier);
  }

  void ClickBesideThumb(vcl::TTrackBar& bar, bool after) override {
    // The left button pressed on the groove beside the thumb and let go at
    // once, before the slider's repeat timer could step again.
    auto* slider = WidgetAs<QSlider>(bar);
    sliders_.Watch(slider);
    const QRect thumb = SliderPart(slider, QStyle::SC_SliderHandle);
    const QPoint at = slider->orientation() == Qt::Horizontal
                          ? QPoint(after ? thumb.right() + 3 : thumb.left() - 3, thumb.center().y())
                          : QPoint(thumb.center().x(), after ? thumb.top() - 3 : thumb.bottom() + 3);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
  }

  void DragThumb(vcl::TTrackBar& bar, int position, bool release) override {
    // The thumb taken at its centre (unless it is held already), the
    // pointer moved to where the thumb stands at `position`, and let go.
    auto* slider = WidgetAs<QSlider>(bar);
    sliders_.Watch(slider);
    if (dragging_ != slider) {
      QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, SliderPart(slider, QStyle::SC_SliderHandle).center());
      dragging_ = slider->isSliderDown() ? slider : nullptr;
    }
    const QPoint to = ThumbCentreAt(slider, std::clamp(position, slider->minimum(), slider->maximum()));
    QTest::mouseMove(slider, to);
    if (release) {
      QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
      dragging_ = nullptr;
    }
  }

  int TakeScrollNotifications(const vcl::TTrackBar& bar) override { return sliders_.Take(WidgetAs<QSlider>(bar)); }

  void Type(vcl::TEdit& edit, const std::string& utf8) override {
    // One character after the other at the end of the text, each a key
    // press with its text. The keyboard gives Qt no control character (the
    // line edit takes none from a key); an input method commits one.
    auto* line = WidgetAs<QLineEdit>(edit);
    for (const QString& character : Characters(FromUtf8(utf8))) {
      line->setCursorPosition(static_cast<int>(line->text().size()));
      const QChar first = character.at(0);
      if (first.category() == QChar::Other_Control) {
        // An input method commits to the focus widget, which a disabled box
        // never is.
        if (!line->isEnabled()) continue;
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(line, &commit);
      } else {
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, character, Qt::NoModifier);
      }
    }
  }

  void Paste(vcl::TEdit& edit, const std::string& utf8, std::optional<int> at) override {
    auto* line = WidgetAs<QLineEdit>(edit);
    QGuiApplication::clipboard()->setText(FromUtf8(utf8));
    int place = static_cast<int>(line->text().size());
    if (at) {
      const std::vector<QString> characters = Characters(line->text());
      place = 0;
      for (int k = 0; k < *at && k < static_cast<int>(characters.size()); ++k)
        place += static_cast<int>(characters[static_cast<std::size_t>(k)].size());
    }
    line->setCursorPosition(place);
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  }

  vcl::peers::Rect ShownBounds(const vcl::TControl& control) override {
    const QRect shown = Widget(control)->geometry();
    return {shown.x(), shown.y(), shown.width(), shown.height()};
  }

  std::optional<int> ShownCaret(const vcl::TEdit& edit) override {
    const auto* line = WidgetAs<QLineEdit>(edit);
    return static_cast<int>(Characters(line->text().left(line->cursorPosition())).size());
  }

  void ChooseMenuItem(vcl::TMenuItem& item) override {
    QAction* action = qt_driver::ActionOf(item);
    if (!action) throw std::logic_error("menu item of another widget set: " + item.Name());
    if (QMenu* menu = action->menu()) {
      // The menu that the item opens, opened and closed again.
      menu->popup(QPoint(0, 0));
      menu->hide();
    } else {
      action->trigger();
    }
  }


  void DeliverFailingEvent(const std::function<void()>& fail) override {
    // An event whose receiver fails while it handles it, delivered through
    // the application's event handling as every event is.
    struct Failing : QObject {
      std::function<void()> fail;
      bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        fail();
        return true;
      }
    } receiver;
    receiver.fail = fail;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
  }

  void AnswerBoxes(const std::vector<vcl::peers::BoxAnswer>& answers) override {
    dialogs_.boxes.clear();
    dialogs_.expired = false;
    dialogs_.boxAnswers.assign(answers.begin(), answers.end());
  }
  void AnswerFileDialog(const std::vector<std::string>& typedPaths) override {
    dialogs_.fileAnswers.push_back(typedPaths);
  }
  vcl::peers::FileDialogSetup LastFileDialog() override { return dialogs_.lastFileDialog; }
  std::vector<std::string> FileDialogWarnings() override { return dialogs_.fileDialogWarnings; }
  bool LastFileDialogOwnedBy(const vcl::TForm& form) override {
    return dialogs_.lastFileDialogOwner && dialogs_.lastFileDialogOwner == Widget(form);
  }
  std::optional<WarningCaptions> FileDialogWarningCaptions() override { return dialogs_.fileDialogWarningCaptions; }
  std::vector<ShownBox> ShownBoxes() override {
    EXPECT_FALSE(dialogs_.expired) << "a message box was left unanswered";
    return dialogs_.boxes;
  }

 private:
  SliderWatch sliders_;
  DialogWatch dialogs_;
  QPointer<QSlider> dragging_;
};

}  // namespace

Driver& TheDriver() {
  static QtDriver driver;
  return driver;
}

void LeaveDialogsToTheTest(bool leave) { static_cast<QtDriver&>(TheDriver()).LeaveDialogsToTheTest(leave); }

}  // namespace vcl_rules
