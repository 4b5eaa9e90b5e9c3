// The Qt peer of the application: Qt's application object, with every event
// it delivers passing the guard, the program's title and icon, and its loop.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSettings>
#include <QWidget>

#include <functional>
#include <memory>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

namespace {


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
  if (IsFormWindow(object)) return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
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

}  // namespace

std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink) {
  return std::make_unique<QtApplication>(sink);
}

}  // namespace vcl::qt
