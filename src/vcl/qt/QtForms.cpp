// The Qt peer of a form: a top-level window with the menu bar on top and
// the client area below it.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "vcl/qt/QtControl.h"
#include "vcl/qt/QtMenus.h"

namespace vcl::qt {

namespace {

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

}  // namespace

bool IsFormWindow(const QObject* object) { return dynamic_cast<const FormWidget*>(object) != nullptr; }

std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink) { return std::make_unique<QtForm>(sink); }

}  // namespace vcl::qt
