// The Qt peers of the extra controls: the picture and the system timer.
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

namespace {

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
}  // namespace

std::unique_ptr<peers::ImagePeer> MakeImage() { return std::make_unique<QtImage>(); }
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink) { return std::make_unique<QtTimer>(sink); }

}  // namespace vcl::qt
