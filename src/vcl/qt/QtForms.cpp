// The Qt peers of windows, menus, the timer and the application, the modal
// dialogs, and the widget set that makes them.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QShowEvent>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl::qt {

namespace {

// ---------------------------------------------------------------------------
// Menus

class QtMainMenu : public peers::MainMenuPeer {
 public:
  QtMainMenu() : bar(new QMenuBar) {
    // Menus keep the system's font, not the font of the window they are in:
    // every attribute of the application's font is set on the bar itself.
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    bar->setFont(font);
  }
  ~QtMainMenu() override { delete bar; }
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;

  QMenuBar* const bar;
};

class QtMenuItem : public peers::MenuItemPeer {
 public:
  explicit QtMenuItem(peers::MenuItemSink& sink) : sink_(sink), action(new QAction) {
    // A chosen command; items that open a menu are not triggered.
    QObject::connect(action, &QAction::triggered, action, [this] { sink_.UserChose(); });
  }
  ~QtMenuItem() override {
    delete action;  // leaves every menu and bar it is in
    delete menu_;
  }
  void SetCaption(const std::string& caption) override {
    // The menu makes an access key of the '&' in the text.
    action->setText(FromUtf8(caption));
    if (menu_) menu_->setTitle(action->text());
  }
  void Add(peers::MenuItemPeer& item) override {
    if (!menu_) {
      menu_ = new QMenu;
      menu_->setTitle(action->text());
      action->setMenu(menu_);
      // An item that opens a menu reports its opening as a click.
      QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { sink_.UserChose(); });
    }
    menu_->addAction(static_cast<QtMenuItem&>(item).action);
  }
  void Remove(peers::MenuItemPeer& item) override {
    if (menu_) menu_->removeAction(static_cast<QtMenuItem&>(item).action);
  }

 private:
  peers::MenuItemSink& sink_;

 public:
  QAction* const action;

 private:
  QMenu* menu_ = nullptr;
};

void QtMainMenu::Add(peers::MenuItemPeer& item) { bar->addAction(static_cast<QtMenuItem&>(item).action); }
void QtMainMenu::Remove(peers::MenuItemPeer& item) { bar->removeAction(static_cast<QtMenuItem&>(item).action); }

// ---------------------------------------------------------------------------
// Window

// The window of a form: the menu bar on top, the client area below it.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(peers::FormSink& sink) : sink_(sink) {}

 protected:
  void showEvent(QShowEvent* event) override {
    if (!event->spontaneous()) sink_.AboutToShow();
    QWidget::showEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) sink_.Closed();
  }

 private:
  peers::FormSink& sink_;
};

class QtForm : public QtControl, public peers::FormPeer {
 public:
  explicit QtForm(peers::FormSink& sink) : QtControl(new FormWidget(sink)) {
    layout_ = new QVBoxLayout(Widget());
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    client_ = new QWidget;
    layout_->addWidget(client_);
  }
  ~QtForm() override {
    // The bar belongs to its menu, not to the window that shows it.
    SetMenu(nullptr);
  }

  QWidget* ClientArea() const override { return client_; }

  void SetBounds(const peers::Rect& bounds) override { Widget()->move(bounds.left, bounds.top); }
  void SetCaption(const std::string& caption) override { Widget()->setWindowTitle(FromUtf8(caption)); }
  void SetClientSize(peers::Size size) override {
    size_ = size;
    ApplyClientSize();
  }
  void SetFrame(const peers::WindowFrame& frame) override {
    frame_ = frame;
    ApplyClientSize();
    ApplyWindowFlags();
  }
  void SetColor(peers::WindowColor color) override {
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, palette.color(color == peers::WindowColor::Window ? QPalette::Base
                                                                                         : QPalette::Button));
    Widget()->setPalette(palette);
  }
  void CentreOnScreen() override {
    asked_.reset();
    Centre();
    // The window manager puts its frame around the window as it maps it, and
    // tells its size only then, in steps: the window is centred again as
    // each step arrives, until its frame sits in the middle.
    if (QWindow* handle = Widget()->windowHandle()) {
      framed_.centrings = 0;
      handle->installEventFilter(&framed_);
    }
  }

 private:
  // Whether the frame's margins are the window manager's: none is negative,
  // and there is a frame at all. Before the window manager has framed the
  // window, Qt reports no margins, or ones measured from the frame window
  // while it is still being built.
  static bool FrameKnown(const QMargins& margins) {
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
  }

  enum class Centring { Moved, Waiting, Done };

  // Moves the window so that its outer size, with title bar, border and menu
  // bar, is centred on its screen, as far as the frame is known. Done when
  // the window is on the screen with its frame known and sits there
  // already; Waiting when it sits where it belongs so far. Margins read
  // before the window manager has shown the window can be those of a frame
  // still being built, so they are never taken as final.
  Centring Centre() {
    QWidget* window = Widget();
    QWindow* handle = window->windowHandle();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return Centring::Done;
    const QRect area = screen->geometry();
    // The window's own margins, as the platform last reported them; the
    // widget's idea of its frame can lag behind them.
    const QMargins reported = handle ? handle->frameMargins() : QMargins();
    const QMargins frame = FrameKnown(reported) ? reported : QMargins();
    const QSize outer = window->size().grownBy(frame);
    const QPoint client(area.x() + std::max(0, (area.width() - outer.width()) / 2) + frame.left(),
                        area.y() + std::max(0, (area.height() - outer.height()) / 2) + frame.top());
    // Where the window is: the window's own position, as the platform has
    // it (the widget's can lag behind).
    const QPoint now = handle ? handle->position() : window->geometry().topLeft();
    if (now == client) {
      asked_.reset();
      return handle && handle->isExposed() && FrameKnown(reported) ? Centring::Done : Centring::Waiting;
    }
    // Asked already: the window manager moves it in its own time, and every
    // step it reports meanwhile is an old one.
    if (asked_ == client) return Centring::Waiting;
    asked_ = client;
    // The position of the window itself, inside its frame: Qt asks the
    // window manager to keep the window there and build the frame around it.
    window->setGeometry(QRect(client, window->size()));
    return Centring::Moved;
  }

  // Centres the window again whenever the window manager has done
  // something to it (moved, resized, shown, set its state or activated it)
  // until the frame is known and in place. A window manager that insists on
  // its own place (or a user who drags the window away at once) is not
  // fought for long.
  struct Framed : QObject {
    static constexpr int kMostCentrings = 6;
    explicit Framed(QtForm& form) : form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      const QEvent::Type type = event->type();
      if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose ||
          type == QEvent::WindowStateChange || type == QEvent::ActivationChange) {
        const Centring centring = form.Centre();
        if (centring == Centring::Done || (centring == Centring::Moved && ++centrings >= kMostCentrings))
          watched->removeEventFilter(this);
      }
      return false;
    }
    QtForm& form;
    int centrings = 0;
  };
  Framed framed_{*this};
  std::optional<QPoint> asked_;  // where the window was sent and has not arrived yet

 public:
  void SetMenu(peers::MainMenuPeer* menu) override {
    auto* next = static_cast<QtMainMenu*>(menu);
    if (menu_ && menu_ != next) {
      layout_->setMenuBar(nullptr);
      menu_->bar->setParent(nullptr);
    }
    menu_ = next;
    if (menu_) {
      menu_->bar->setParent(Widget());
      layout_->setMenuBar(menu_->bar);
      menu_->bar->show();
    }
    ApplyClientSize();
  }
  void SetTabChain(const std::vector<peers::ControlPeer*>& chain) override {
    for (std::size_t i = 1; i < chain.size(); ++i) {
      auto* first = dynamic_cast<QtControl*>(chain[i - 1]);
      auto* second = dynamic_cast<QtControl*>(chain[i]);
      if (first && second) QWidget::setTabOrder(first->Widget(), second->Widget());
    }
  }
  void Activate(bool raise) override {
    if (raise) Widget()->raise();
    Widget()->activateWindow();
  }
  void Close() override { Widget()->close(); }

 private:
  void ApplyClientSize() {
    if (frame_.fixedSize) {
      // The window is exactly the menu bar over the client area; the layout
      // holds it at that size, so the user cannot resize it.
      layout_->setSizeConstraint(QLayout::SetFixedSize);
      client_->setFixedSize(size_.width, size_.height);
    } else {
      layout_->setSizeConstraint(QLayout::SetDefaultConstraint);
      client_->setMinimumSize(0, 0);
      client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      const int menuHeight = menu_ ? menu_->bar->sizeHint().height() : 0;
      Widget()->resize(size_.width, size_.height + menuHeight);
    }
  }
  void ApplyWindowFlags() {
    QWidget* window = Widget();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frame_.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frame_.systemMenu && frame_.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (frame_.systemMenu && frame_.maximizeButton && !frame_.fixedSize) flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(flags);
    if (wasVisible) window->show();  // setWindowFlags hides a window
  }

  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QtMainMenu* menu_ = nullptr;
  peers::Size size_;
  peers::WindowFrame frame_;
};

// ---------------------------------------------------------------------------
// Timer

// The system timer: a QObject's own timer, whose ticks arrive as events of the
// user-interface thread, also inside the loops of modal dialogs.
class QtTimer : public QObject, public peers::TimerPeer {
 public:
  explicit QtTimer(peers::TimerSink& sink) : sink_(sink) {}
  ~QtTimer() override { Stop(); }
  bool Start(unsigned milliseconds) override {
    Stop();
    id_ = startTimer(static_cast<int>(std::min<unsigned>(milliseconds, 0x7FFFFFFF)), Qt::PreciseTimer);
    return id_ != 0;
  }
  void Stop() override {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    // A tick posted before the timer was stopped or started anew is stale.
    if (id_ != 0 && event->timerId() == id_) sink_.Tick();
  }

 private:
  peers::TimerSink& sink_;
  int id_ = 0;
};

// ---------------------------------------------------------------------------
// Application

// Every event Qt delivers passes here: a failure that escaped a handler's own
// guard still ends at the exception box and never unwinds through Qt.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv, peers::ApplicationSink& sink) : QApplication(argc, argv), sink_(sink) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      sink_.HandleException();
      return false;
    }
  }

 private:
  peers::ApplicationSink& sink_;
};

// Screen readers announce a window by its role: the top-level widget of a
// form is a frame named by its title, not a plain container.
QAccessibleInterface* WindowAccessible(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<FormWidget*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
  return nullptr;
}

class QtApplication : public peers::ApplicationPeer {
 public:
  explicit QtApplication(peers::ApplicationSink& sink) {
    // The toolkit sees none of the program's arguments, which would set its
    // style, mirror the layout and so on: only the program's name.
    argv_[0] = name_.data();
    if (!QCoreApplication::instance()) app_ = std::make_unique<GuardedApplication>(argc_, argv_, sink);
    // The loop ends when the main form closes, not when some last window does.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    // The program keeps no settings, but Qt's file dialogs keep their
    // history, last folder and view in the user's settings. User settings
    // are sent to a place where nothing can be created: nothing is written,
    // and nothing written by other programs is read.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    QAccessible::installFactory(WindowAccessible);
  }
  ~QtApplication() override { QAccessible::removeFactory(WindowAccessible); }
  void SetTitle(const std::string& title) override {
    // The name the desktop shows for the program (taskbar, window class). The
    // display name is left alone: Qt would append it to every window title.
    QCoreApplication::setApplicationName(FromUtf8(title));
  }
  bool SetIcon(const peers::IndexedImage& image) override {
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(image))));
    return true;
  }
  void Run() override { QApplication::exec(); }
  void Terminate() override { QCoreApplication::quit(); }
  void Post(std::function<void()> call) override {
    // A queued call is an event of the application object, so it passes
    // the same guard as every other event.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
  }
  void ProcessMessages() override { QCoreApplication::processEvents(); }

 private:
  std::string name_ = "varnick";
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
};

// ---------------------------------------------------------------------------
// Dialogs

QWidget* DialogParent(peers::FormPeer* owner) {
  if (auto* window = dynamic_cast<QtControl*>(owner)) return window->Widget();
  return QApplication::activeWindow();
}

class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, peers::FileDialogSink& sink) : QFileDialog(parent), sink_(sink) {}

 protected:
  void accept() override {
    // The control decides whether the typed path can be taken; a refusal
    // is shown here, with the dialog left open.
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      if (const std::optional<std::string> warning = sink_.CheckChoice(PathBytes(files.first()))) {
        QMessageBox::warning(this, windowTitle(), PathText(*warning));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  peers::FileDialogSink& sink_;
};

// A message box that tells a click on its close button apart from Esc.
class MessageBoxWidget : public QMessageBox {
 public:
  bool closedByWindow = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    closedByWindow = true;
    QMessageBox::closeEvent(event);
  }
};

// ---------------------------------------------------------------------------
// The widget set

class QtWidgetSet : public peers::WidgetSet {
 public:
  std::unique_ptr<peers::ApplicationPeer> CreateApplication(peers::ApplicationSink& sink) override {
    return MakeApplication(sink);
  }
  std::unique_ptr<peers::FormPeer> CreateForm(peers::FormSink& sink) override { return MakeForm(sink); }
  std::unique_ptr<peers::ButtonPeer> CreateButton(peers::ButtonSink& sink) override { return MakeButton(sink); }
  std::unique_ptr<peers::CheckBoxPeer> CreateCheckBox(peers::CheckBoxSink& sink) override {
    return MakeCheckBox(sink);
  }
  std::unique_ptr<peers::EditPeer> CreateEdit(peers::EditSink& sink) override { return MakeEdit(sink); }
  std::unique_ptr<peers::TrackBarPeer> CreateTrackBar(peers::TrackBarSink& sink) override {
    return MakeTrackBar(sink);
  }
  std::unique_ptr<peers::LabelPeer> CreateLabel(peers::LabelSink& sink) override { return MakeLabel(sink); }
  std::unique_ptr<peers::GroupBoxPeer> CreateGroupBox() override { return MakeGroupBox(); }
  std::unique_ptr<peers::ImagePeer> CreateImage() override { return MakeImage(); }
  std::unique_ptr<peers::MainMenuPeer> CreateMainMenu() override { return MakeMainMenu(); }
  std::unique_ptr<peers::MenuItemPeer> CreateMenuItem(peers::MenuItemSink& sink) override {
    return MakeMenuItem(sink);
  }
  std::unique_ptr<peers::TimerPeer> CreateTimer(peers::TimerSink& sink) override { return MakeTimer(sink); }
  std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                       peers::FileDialogSink& sink) override {
    return qt::RunFileDialog(setup, sink);
  }
  peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                                 bool yesNo) override {
    return qt::RunMessageBox(text, caption, icon, yesNo);
  }
};

}  // namespace

std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink) { return std::make_unique<QtForm>(sink); }
std::unique_ptr<peers::MainMenuPeer> MakeMainMenu() { return std::make_unique<QtMainMenu>(); }
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink) {
  return std::make_unique<QtMenuItem>(sink);
}
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink) { return std::make_unique<QtTimer>(sink); }
std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink) {
  return std::make_unique<QtApplication>(sink);
}

QMenuBar* MenuBarOf(const TMainMenu& menu) {
  const auto* peer = dynamic_cast<const QtMainMenu*>(menu.Peer());
  return peer ? peer->bar : nullptr;
}

QAction* ActionOf(const TMenuItem& item) {
  const auto* peer = dynamic_cast<const QtMenuItem*>(item.Peer());
  return peer ? peer->action : nullptr;
}

std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink) {
  // The dialog of Qt itself rather than the desktop's: it behaves the same
  // everywhere, and its file-name box can be typed into by end-to-end tests.
  FileDialog dialog(DialogParent(setup.owner), sink);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  if (setup.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setSizeGripEnabled(setup.sizable);
  if (!setup.title.empty()) dialog.setWindowTitle(FromUtf8(setup.title));

  const QStringList filters = NameFilters(setup.filters);
  // The type list. Qt takes a filter's patterns from its entry in
  // nameFilters() by the list's index, never from the text the list shows,
  // so the list can show each description as given ("All Files (*.*)")
  // while Qt matches by the form it understands ("*": every file, names
  // without a dot too). That form also spares a typed name in a save
  // dialog: switching to "*" leaves its extension alone, where "*.*" would
  // turn "x.gxe" into "x.*".
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(std::clamp<qsizetype>(setup.filterIndex, 0, filters.size() - 1)));
    const QStringList names = FilterNames(setup.filters);
    if (types && types->count() == names.size()) {
      for (int i = 0; i < names.size(); ++i) types->setItemText(i, names.at(i));
    } else {
      types = nullptr;  // not Qt's own list after all: left as Qt made it
    }
  }
  dialog.setDefaultSuffix(FromUtf8(setup.defaultSuffix));
  if (!setup.folder.empty()) dialog.setDirectory(PathText(setup.folder));
  if (!setup.fileName.empty()) dialog.selectFile(PathText(setup.fileName));

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const int filterIndex =
      types ? types->currentIndex() : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return peers::FileDialogChoice{PathBytes(chosen.first()), filterIndex};
}

peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                               bool yesNo) {
  MessageBoxWidget box;
  box.setWindowTitle(FromUtf8(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(FromUtf8(text));
  switch (icon) {
    case peers::BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case peers::BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case peers::BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case peers::BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case peers::BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
  }
  QPushButton* no = nullptr;
  if (yesNo) {
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  } else {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  }
  // No parent: the box is centred on the screen and blocks every window.
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (!yesNo) return peers::BoxAnswer::Ok;
  if (box.closedByWindow) return peers::BoxAnswer::ClosedByWindow;
  return box.clickedButton() == no ? peers::BoxAnswer::No : peers::BoxAnswer::Yes;
}

}  // namespace vcl::qt

// The Qt widget set is the one of every program that links this library.
vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() {
  static vcl::qt::QtWidgetSet widgetSet;
  return widgetSet;
}
