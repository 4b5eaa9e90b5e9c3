// The timer component.
#pragma once

#include <memory>

#include "vcl/Classes.h"

namespace vcl {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  TNotifyEvent OnTimer;
  bool Enabled() const { return enabled_; }
  // Setting the current value does nothing. Switching on starts a new period
  // of Interval ms, after which OnTimer is raised, and so on until switched
  // off. When the system refuses a timer, throws EOutOfResources("Not enough
  // timers available") and stays off.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);
  void SetProperty(const std::string& name, const PropValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace vcl
