#include "vcl/ExtCtrls.h"

#include "vcl/Boxes.h"
#include "vcl/Exception.h"
#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

namespace {

void SetTimerInterval(TTimer& timer, const std::string& name, const PropValue& value) {
  const int interval = props::IntValue(name, value);
  if (interval < 0) props::ThrowBadValue(name, value);
  timer.SetInterval(static_cast<unsigned>(interval));
}

}  // namespace

const ClassInfo& TTimer::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TTimer",
                              &TComponent::StaticClass(),
                              &CreateComponent<TTimer>,
                              {Property("Enabled", &TTimer::SetEnabled),
                               Custom<TTimer>("Interval", SetTimerInterval)},
                              {Event("OnTimer", &TTimer::SetOnTimer)}};
  return info;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), peer_(peers::WidgetSet::Current().CreateTimer(*this)) {}

TTimer::~TTimer() { peer_->Stop(); }

bool TTimer::ShouldRun() const { return enabled_ && interval_ > 0 && static_cast<bool>(onTimer_); }

void TTimer::Restart() {
  peer_->Stop();
  running_ = false;
  if (!ShouldRun()) return;
  const UiHooks& hooks = Hooks();
  if ((hooks.timerAvailable && !hooks.timerAvailable()) || !peer_->Start(interval_)) {
    // A refused timer leaves the timer off, so that switching it on again
    // asks the system again.
    enabled_ = false;
    throw EOutOfResources("Not enough timers available");
  }
  running_ = true;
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

}  // namespace vcl
