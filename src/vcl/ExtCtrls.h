// The timer component and the picture control.
#pragma once

#include <memory>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/peers/ImagePeer.h"
#include "vcl/peers/TimerPeer.h"

namespace vcl {

class TTimer : public TComponent, public peers::TimerSink {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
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

  // Whether a system timer is counting now.
  bool Running() const { return running_; }
  // Delivers one tick as the system timer would (OnTimer, inside the failure
  // guard); nothing while no system timer runs. Lets tests step an animation
  // without waiting for the clock.
  void Tick() override;

 private:
  bool ShouldRun() const;
  // Stops the system timer and, when ShouldRun(), starts a new period.
  void Restart();
  std::unique_ptr<peers::TimerPeer> peer_;
  TNotifyEvent onTimer_;
  bool enabled_ = true;
  bool running_ = false;
  unsigned interval_ = 1000;
};

// Shows a picture at its natural size, one screen pixel per picture pixel.
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TPicture* Picture() const { return picture_.get(); }

 private:
  friend struct ImageProperties;
  std::unique_ptr<TPicture> picture_;
  peers::ImagePeer* image_ = nullptr;
  peers::Size smallest_;
  peers::Size largest_;
};

}  // namespace vcl
