#include "vcl/ExtCtrls.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>

#include "vcl/Dialogs.h"
#include "vcl/Exception.h"
#include "vcl/Forms.h"
#include "vcl/QtSupport.h"

namespace vcl {

// The system timer: a QObject's own timer, whose ticks arrive as events of the
// user-interface thread, also inside the loops of modal dialogs.
struct TTimer::Impl : QObject {
  explicit Impl(TTimer* owner) : owner(owner) {}

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id) InvokeGuarded(owner->onTimer_, owner);
  }

  void Start(unsigned interval) {
    const UiHooks& hooks = Hooks();
    if (hooks.timerAvailable && !hooks.timerAvailable()) Refuse();
    id = startTimer(static_cast<int>(std::min<unsigned>(interval, 0x7FFFFFFF)), Qt::PreciseTimer);
    if (id == 0) Refuse();
  }

  void Stop() {
    if (id != 0) killTimer(id);
    id = 0;
  }

  [[noreturn]] static void Refuse() { throw EOutOfResources("Not enough timers available"); }

  TTimer* owner;
  int id = 0;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>(this)) {}

TTimer::~TTimer() { impl_->Stop(); }

bool TTimer::ShouldRun() const { return enabled_ && interval_ > 0 && static_cast<bool>(onTimer_); }

bool TTimer::Running() const { return impl_->id != 0; }

void TTimer::Restart() {
  impl_->Stop();
  if (!ShouldRun()) return;
  try {
    impl_->Start(interval_);
  } catch (...) {
    // A refused timer leaves the timer off, so that switching it on again
    // asks the system again.
    enabled_ = false;
    throw;
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Tick() {
  if (Running()) InvokeGuarded(onTimer_, this);
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  // Only a change between "nothing to call" and "something to call" touches
  // the system timer; a running period goes on.
  if (ShouldRun() != Running()) Restart();
}

void TTimer::SetProperty(const std::string& name, const PropValue& value) {
  if (name == "Enabled") {
    SetEnabled(detail::BoolValue(name, value));
  } else if (name == "Interval") {
    const int interval = detail::IntValue(name, value);
    if (interval < 0) detail::ThrowBadValue(name, value);
    SetInterval(static_cast<unsigned>(interval));
  } else {
    TComponent::SetProperty(name, value);
  }
}

void TTimer::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name != "OnTimer") {
    TComponent::SetEvent(name, std::move(handler));
    return;
  }
  SetOnTimer(std::move(handler));
}

}  // namespace vcl
