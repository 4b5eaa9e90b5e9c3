#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/QtSupport.h"

namespace vcl {

using namespace detail;

TApplication* Application = nullptr;

namespace {

// The window of a form: the menu bar on top, the client area below it.
class FormWidget : public QWidget {
 public:
  std::function<void()> aboutToShow;
  std::function<void()> closed;

 protected:
  void showEvent(QShowEvent* event) override {
    if (!event->spontaneous() && aboutToShow) aboutToShow();
    QWidget::showEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted() && closed) closed();
  }
};

// Every event Qt delivers passes here: a failure that escaped a handler's own
// guard still ends at the exception box and never unwinds through Qt.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application) Application->HandleException();
      return false;
    }
  }
};

enum class FormPosition { Designed, ScreenCenter };

// The failure in flight, as the exception box shows it: an Exception of ours
// with its message, any other standard exception with what() (the closest it
// has to one), anything else with an empty message.
Exception CurrentFailure() {
  try {
    throw;
  } catch (const Exception& failure) {
    return failure;
  } catch (const std::exception& failure) {
    return Exception(failure.what());
  } catch (...) {
    return Exception("");
  }
}

void ShowBox(const Exception& failure) {
  try {
    if (Application)
      Application->ShowException(failure);
    else
      MessageBox(ExceptionBoxText(failure.Message()), "", MB_OK | MB_ICONERROR);
  } catch (...) {
    // The box itself failed; the one place left to tell is the terminal.
    std::fprintf(stderr, "%s\n", ExceptionBoxText(failure.Message()).c_str());
  }
}

using Factory = std::function<TComponent*(TComponent* owner)>;

const std::map<std::string, Factory>& ComponentClasses() {
  static const std::map<std::string, Factory> classes{
      {"TGroupBox", [](TComponent* o) -> TComponent* { return new TGroupBox(o); }},
      {"TLabel", [](TComponent* o) -> TComponent* { return new TLabel(o); }},
      {"TEdit", [](TComponent* o) -> TComponent* { return new TEdit(o); }},
      {"TButton", [](TComponent* o) -> TComponent* { return new TButton(o); }},
      {"TImage", [](TComponent* o) -> TComponent* { return new TImage(o); }},
      {"TTrackBar", [](TComponent* o) -> TComponent* { return new TTrackBar(o); }},
      {"TCheckBox", [](TComponent* o) -> TComponent* { return new TCheckBox(o); }},
      {"TTimer", [](TComponent* o) -> TComponent* { return new TTimer(o); }},
      {"TOpenDialog", [](TComponent* o) -> TComponent* { return new TOpenDialog(o); }},
      {"TSaveDialog", [](TComponent* o) -> TComponent* { return new TSaveDialog(o); }},
      {"TMainMenu", [](TComponent* o) -> TComponent* { return new TMainMenu(o); }},
      {"TMenuItem", [](TComponent* o) -> TComponent* { return new TMenuItem(o); }},
  };
  return classes;
}

// Prefixes a failure while reading a description with where it happened.
[[noreturn]] void Rethrow(const std::string& where, const Exception& failure) {
  throw Exception("Error reading " + where + ": " + failure.Message());
}

void AppendTabChain(const TWinControl* container, std::vector<QWidget*>& chain) {
  std::vector<TWinControl*> children;
  for (TControl* control : container->Controls())
    if (auto* child = dynamic_cast<TWinControl*>(control)) children.push_back(child);
  // Controls without a TabOrder come after those with one, in placing order.
  const auto key = [](const TWinControl* c) {
    return c->TabOrder() < 0 ? std::numeric_limits<int>::max() : c->TabOrder();
  };
  std::stable_sort(children.begin(), children.end(),
                   [&](const TWinControl* a, const TWinControl* b) { return key(a) < key(b); });
  for (TWinControl* child : children) {
    if (!child->Widget()) continue;
    if (child->Focusable() && child->TabStop()) chain.push_back(child->Widget());
    // A frame's controls take the frame's own place in the chain.
    AppendTabChain(child, chain);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The failure guard

AnsiString ExceptionBoxText(const AnsiString& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void InvokeGuarded(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    // `handler` is usually the component's own event field, which the handler
    // may rebind or clear while it runs; the call must not run on a function
    // that has been destroyed under it. Handlers are bound methods whose state
    // lives in their form, so the copy behaves as the original.
    const TNotifyEvent running = handler;
    running(sender);
  } catch (...) {
    ShowBox(CurrentFailure());
  }
}

// ---------------------------------------------------------------------------
// TForm

struct TForm::Impl {
  FormWidget* window = nullptr;
  QWidget* client = nullptr;
  QVBoxLayout* layout = nullptr;
  int clientWidth = 0;
  int clientHeight = 0;
  bool fixedBorder = false;
  bool systemMenu = true, minimize = true, maximize = true;
  FormPosition position = FormPosition::Designed;
  bool shownBefore = false;
  bool loading = false;
  bool destroying = false;
  // Watches the menu's bar, which goes when its menu is destroyed.
  QMetaObject::Connection menuWatch;
};

TForm::TForm(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<Impl>()) {
  auto* window = new FormWidget;
  impl_->window = window;
  impl_->layout = new QVBoxLayout(window);
  impl_->layout->setContentsMargins(0, 0, 0, 0);
  impl_->layout->setSpacing(0);
  impl_->client = new QWidget;
  impl_->layout->addWidget(impl_->client);
  impl_->clientWidth = 300;
  impl_->clientHeight = 200;
  window->aboutToShow = [this] {
    if (impl_->shownBefore) return;
    impl_->shownBefore = true;
    if (impl_->position == FormPosition::ScreenCenter) CentreOnScreen();
  };
  window->closed = [this] {
    // Closed by code or by the user, the window is hidden now; Visible says so.
    SetVisible(false);
    if (Application && Application->MainForm() == this) Application->Terminate();
  };
  SetVisible(false);  // a form appears when it is shown
  SetWidget(window);
  SetFocusable(false);
  ApplyClientSize();
}

TForm::~TForm() {
  impl_->destroying = true;
  QObject::disconnect(impl_->menuWatch);
  if (auto* window = static_cast<FormWidget*>(Widget())) {
    window->aboutToShow = nullptr;
    window->closed = nullptr;
  }
  // The components go before the window, whose deletion would take their
  // widgets from under them.
  DestroyComponents();
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
}

QWidget* TForm::ClientArea() const { return impl_->client; }

int TForm::ClientWidth() const { return impl_->clientWidth; }
int TForm::ClientHeight() const { return impl_->clientHeight; }

void TForm::SetClientWidth(int width) {
  impl_->clientWidth = std::max(0, width);
  ApplyClientSize();
}

void TForm::SetClientHeight(int height) {
  impl_->clientHeight = std::max(0, height);
  ApplyClientSize();
}

void TForm::ApplyClientSize() {
  QWidget* client = impl_->client;
  if (impl_->fixedBorder) {
    // The window is exactly the menu bar over the client area; the layout
    // holds it at that size, so the user cannot resize it.
    impl_->layout->setSizeConstraint(QLayout::SetFixedSize);
    client->setFixedSize(impl_->clientWidth, impl_->clientHeight);
  } else {
    impl_->layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int menuHeight = menu_ && menu_->MenuBar() ? menu_->MenuBar()->sizeHint().height() : 0;
    if (Widget()) Widget()->resize(impl_->clientWidth, impl_->clientHeight + menuHeight);
  }
}

void TForm::ApplyWindowFlags() {
  QWidget* window = Widget();
  if (!window) return;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (impl_->systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (impl_->systemMenu && impl_->minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (impl_->systemMenu && impl_->maximize && !impl_->fixedBorder) flags |= Qt::WindowMaximizeButtonHint;
  const bool wasVisible = window->isVisible();
  window->setWindowFlags(flags);
  if (wasVisible) window->show();  // setWindowFlags hides a window
}

void TForm::CentreOnScreen() {
  QWidget* window = Widget();
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // The outer size, with title bar, border and menu bar, as far as known.
  const QSize outer = window->frameGeometry().size();
  const int left = std::max(0, (area.width() - outer.width()) / 2);
  const int top = std::max(0, (area.height() - outer.height()) / 2);
  window->move(area.x() + left, area.y() + top);
}

void TForm::SetMenu(TMainMenu* menu) {
  QObject::disconnect(impl_->menuWatch);
  if (menu_ && menu_->MenuBar() && menu_ != menu) {
    impl_->layout->setMenuBar(nullptr);
    menu_->MenuBar()->setParent(nullptr);
  }
  // A menu whose bar went with another window has nothing left to show.
  menu_ = menu && menu->MenuBar() ? menu : nullptr;
  if (menu_) {
    QMenuBar* bar = menu_->MenuBar();
    bar->setParent(Widget());
    impl_->layout->setMenuBar(bar);
    bar->show();
    // The menu destroys its bar when it goes; the form then has no menu.
    impl_->menuWatch = QObject::connect(bar, &QObject::destroyed, [this] {
      // The layout lets go of the bar before the window takes its new size.
      impl_->layout->setMenuBar(nullptr);
      menu_ = nullptr;
      ApplyClientSize();
    });
  }
  ApplyClientSize();
}

void TForm::Show() {
  QWidget* window = Widget();
  const bool wasVisible = window && window->isVisible();
  SetVisible(true);
  if (!window) return;
  // A window that newly appears is on top already.
  if (wasVisible) window->raise();
  window->activateWindow();
}

void TForm::Close() {
  if (QWidget* window = Widget()) window->close();
}

void TForm::SetCaption(const AnsiString& caption) {
  TWinControl::SetCaption(caption);
  if (QWidget* window = Widget()) window->setWindowTitle(DisplayText(caption));
}

void TForm::SetProperty(const std::string& name, const PropValue& value) {
  QWidget* window = Widget();
  if (name == "Left") {
    window->move(IntValue(name, value), window->y());
  } else if (name == "Top") {
    window->move(window->x(), IntValue(name, value));
  } else if (name == "ClientWidth") {
    SetClientWidth(IntValue(name, value));
  } else if (name == "ClientHeight") {
    SetClientHeight(IntValue(name, value));
  } else if (name == "BorderStyle") {
    const std::string& style = IdentValue(name, value);
    if (style == "bsSingle" || style == "bsDialog" || style == "bsToolWindow")
      impl_->fixedBorder = true;
    else if (style == "bsSizeable" || style == "bsSizeToolWin")
      impl_->fixedBorder = false;
    else
      ThrowBadValue(name, value);
    ApplyClientSize();
    ApplyWindowFlags();
  } else if (name == "BorderIcons") {
    impl_->systemMenu = impl_->minimize = impl_->maximize = false;
    for (const std::string& icon : SetValue(name, value)) {
      if (icon == "biSystemMenu") impl_->systemMenu = true;
      else if (icon == "biMinimize") impl_->minimize = true;
      else if (icon == "biMaximize") impl_->maximize = true;
      else if (icon != "biHelp") ThrowBadValue(name, value);
    }
    ApplyWindowFlags();
  } else if (name == "Position") {
    const std::string& position = IdentValue(name, value);
    if (position == "poScreenCenter" || position == "poDesktopCenter" || position == "poMainFormCenter")
      impl_->position = FormPosition::ScreenCenter;
    else if (position == "poDesigned" || position == "poDefault" || position == "poDefaultPosOnly" ||
             position == "poDefaultSizeOnly")
      impl_->position = FormPosition::Designed;
    else
      ThrowBadValue(name, value);
  } else if (name == "Color") {
    // The window's background; clBtnFace is what Qt gives a window anyway.
    const std::string& color = IdentValue(name, value);
    QPalette palette = window->palette();
    if (color == "clBtnFace") palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    else if (color == "clWindow") palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    else ThrowBadValue(name, value);
    window->setPalette(palette);
  } else if (name == "Menu") {
    const std::string& menuName = IdentValue(name, value);
    auto* menu = dynamic_cast<TMainMenu*>(FindComponent(menuName));
    if (!menu) ThrowBadValue(name, value);
    SetMenu(menu);
  } else if (name == "OldCreateOrder" || name == "Scaled") {
    BoolValue(name, value);  // kept for the description's sake
  } else if (name == "PixelsPerInch" || name == "TextHeight") {
    // The density the layout was made at. Qt scales a whole window by the
    // screen's device pixel ratio, so positions and fonts keep their relation.
    if (IntValue(name, value) <= 0) ThrowBadValue(name, value);
  } else {
    TWinControl::SetProperty(name, value);
  }
}

void TForm::UpdateTabOrder() {
  if (impl_->loading || impl_->destroying) return;
  std::vector<QWidget*> chain;
  AppendTabChain(this, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm::InitInheritedComponent(const FormDescription& description, const Publisher& published) {
  {
    // While the controls are placed one by one, the Tab key's chain is not
    // rebuilt after each but once they all stand. A description that fails
    // half-way still leaves the form out of loading.
    struct Loading {
      Impl& impl;
      explicit Loading(Impl& i) : impl(i) { impl.loading = true; }
      ~Loading() { impl.loading = false; }
    } loading(*impl_);
    LoadDescription(description, published);
  }
  UpdateTabOrder();
}

void TForm::LoadDescription(const FormDescription& description, const Publisher& published) {
  const std::string formName = description.className ? description.className : "form";

  // Every component first, so that settings can name any of them.
  for (const ComponentDescription& component : description.components) {
    const auto factory = ComponentClasses().find(component.className);
    if (factory == ComponentClasses().end())
      throw Exception(std::string("Class ") + component.className + " not found");
    if (FindComponent(component.name))
      throw Exception(std::string("A component named ") + component.name + " already exists");
    TComponent* created = factory->second(this);
    created->SetName(component.name);
  }

  for (const auto& [name, value] : description.properties) {
    try {
      SetProperty(name, value);
    } catch (const Exception& failure) {
      Rethrow(formName + "." + name, failure);
    }
  }

  for (const ComponentDescription& component : description.components) {
    TComponent* target = FindComponent(component.name);
    const std::string parentName = component.parent ? component.parent : "";
    TComponent* parent = parentName.empty() ? this : FindComponent(parentName);
    if (!parent) throw Exception(std::string("Parent ") + parentName + " of " + component.name + " not found");
    if (auto* control = dynamic_cast<TControl*>(target)) {
      auto* container = dynamic_cast<TWinControl*>(parent);
      if (!container) throw Exception(parentName + " cannot hold the control " + component.name);
      control->SetParent(container);
    } else if (auto* item = dynamic_cast<TMenuItem*>(target)) {
      if (auto* menu = dynamic_cast<TMainMenu*>(parent))
        menu->Add(item);
      else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent))
        parentItem->Add(item);
      else
        throw Exception(std::string("The menu item ") + component.name + " needs a menu or menu item as its parent");
    } else if (parent != this) {
      throw Exception(std::string(component.name) + " cannot be placed on " + parentName);
    }
    for (const auto& [name, value] : component.properties) {
      try {
        target->SetProperty(name, value);
      } catch (const Exception& failure) {
        Rethrow(std::string(component.name) + "." + name, failure);
      }
    }
  }

  for (const Publisher::FieldBinding& field : published.Fields()) {
    TComponent* component = FindComponent(field.name);
    if (!component) throw Exception("Field " + formName + "." + field.name + " has no component of that name");
    if (!field.bind(component))
      throw Exception("Field " + formName + "." + field.name + " is not of the class of its component");
  }

  // Events last: no handler can run while the window is being built.
  for (const ComponentDescription& component : description.components) {
    TComponent* target = FindComponent(component.name);
    for (const auto& [event, handlerName] : component.events) {
      const auto& methods = published.Methods();
      const auto method = std::find_if(methods.begin(), methods.end(), [&](const Publisher::MethodBinding& m) {
        return std::string(m.name) == handlerName;
      });
      if (method == methods.end())
        throw Exception(std::string("Method ") + formName + "." + handlerName + " not found");
      try {
        target->SetEvent(event, method->handler);
      } catch (const Exception& failure) {
        Rethrow(std::string(component.name) + "." + event, failure);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// TApplication

struct TApplication::Impl {
  std::unique_ptr<QApplication> app;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), impl_(std::make_unique<Impl>()) {
  if (!QCoreApplication::instance()) impl_->app = std::make_unique<GuardedApplication>(argc, argv);
  // The loop ends when the main form closes, not when some last window does.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFontSubstitutes();
  Application = this;
}

TApplication::~TApplication() {
  // Forms first: their widgets need the QApplication that goes last.
  DestroyComponents();
  if (Application == this) Application = nullptr;
  impl_->app.reset();
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const AnsiString& title) {
  title_ = title;
  // The name the desktop shows for the program (taskbar, window class). The
  // display name is left alone: Qt would append it to every window title.
  QCoreApplication::setApplicationName(DisplayText(title));
}

void TApplication::AddForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  QApplication::exec();
}

void TApplication::Terminate() { QCoreApplication::quit(); }

bool TApplication::SetIcon(std::span<const std::uint8_t> imageFile) {
  const QImage image = QImage::fromData(imageFile.data(), static_cast<int>(imageFile.size()));
  if (image.isNull()) return false;
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
  return true;
}

void TApplication::ShowException(const Exception& failure) {
  MessageBox(ExceptionBoxText(failure.Message()), title_, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() {
  if (!std::current_exception()) return;
  ShowBox(CurrentFailure());
}

void Halt(int status) {
  // Exit routines run, but the stack is not unwound: the forms and the
  // QApplication stay as they are, which is what lets Qt's own exit
  // routines run safely.
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace vcl
