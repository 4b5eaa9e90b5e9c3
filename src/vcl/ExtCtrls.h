// The timer component.
#pragma once

#include <memory>

#include "vcl/Classes.h"

namespace vcl {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  // Like the platform's, a timer holds a system timer only while it is
  // enabled, has a non-zero interval and has a handler to call; so the
  // handler is set through SetOnTimer, which starts or stops the system
  // timer when the handler appears or goes. Replacing one handler with
  // another lets a running period go on.
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);
  bool Enabled() const { return enabled_; }
  // Setting the current value does nothing. Switching on starts a new period
  // of Interval ms, after which OnTimer is raised, and so on until switched
  // off. When the system refuses a timer, throws EOutOfResources("Not enough
  // timers available") and stays off.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  // A new interval while the timer runs starts a new period.
  void SetInterval(unsigned milliseconds);
  void SetProperty(const std::string& name, const PropValue& value) override;
  // "OnTimer" binds through SetOnTimer.
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

  // Whether a system timer is counting now.
  bool Running() const;
  // Delivers one tick as the system timer would (OnTimer, inside the failure
  // guard); nothing while no system timer runs. Lets tests step an animation
  // without waiting for the clock.
  void Tick();

 private:
  bool ShouldRun() const;
  // Stops the system timer and, when ShouldRun(), starts a new period.
  void Restart();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  TNotifyEvent onTimer_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace vcl
