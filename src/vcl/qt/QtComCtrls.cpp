// The Qt peer of the common controls: the slider.
#include <QSignalBlocker>
#include <QSlider>

#include "vcl/qt/QtControl.h"

namespace vcl::qt {

namespace {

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

}  // namespace

std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink) {
  return std::make_unique<QtTrackBar>(sink);
}

}  // namespace vcl::qt
