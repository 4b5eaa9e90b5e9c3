#include "test_clock.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "vcl/Boxes.h"
#include "vcl/Forms.h"
#include "vcl/peers/TimerPeer.h"

namespace vcl_testing {

namespace {

class ClockTimer;

struct ClockState {
  std::vector<ClockTimer*> running;
  bool refuse = false;
  int starts = 0;
  // Numbers each period that starts, so that a tick posted before its timer
  // stopped, or started anew, is known to be stale.
  unsigned long long lastPeriod = 0;
};

ClockState& State() {
  static ClockState state;
  return state;
}

bool IsRunning(const ClockTimer* timer) {
  return std::find(State().running.begin(), State().running.end(), timer) != State().running.end();
}

class ClockTimer : public vcl::peers::TimerPeer {
 public:
  explicit ClockTimer(vcl::peers::TimerSink& sink) : sink_(sink) {}
  ~ClockTimer() override { Stop(); }
  bool Start(unsigned milliseconds) override {
    Stop();
    ++State().starts;
    if (State().refuse) return false;
    interval_ = std::max(milliseconds, 1u);
    elapsed_ = 0;
    period_ = ++State().lastPeriod;
    State().running.push_back(this);
    return true;
  }
  void Stop() override {
    std::erase(State().running, this);
    period_ = 0;
  }

  // One millisecond; posts the tick when a period ends.
  bool Step() {
    if (++elapsed_ < interval_) return false;
    elapsed_ = 0;
    vcl::Application->Post([this, period = period_] {
      if (IsRunning(this) && period_ == period) sink_.Tick();
    });
    return true;
  }

 private:
  vcl::peers::TimerSink& sink_;
  unsigned interval_ = 0;
  unsigned elapsed_ = 0;
  unsigned long long period_ = 0;
};

}  // namespace

void TestClock::Use() {
  State().refuse = false;
  State().starts = 0;
  vcl::Hooks().makeTimer = [](vcl::peers::TimerSink& sink) { return std::make_unique<ClockTimer>(sink); };
}

void TestClock::Advance(unsigned milliseconds) {
  for (unsigned step = 0; step < milliseconds; ++step) {
    // A tick's handler may stop, start or destroy timers: each step looks
    // afresh, and a timer gone meanwhile is skipped.
    const std::vector<ClockTimer*> now = State().running;
    bool ended = false;
    for (ClockTimer* timer : now)
      if (IsRunning(timer) && timer->Step()) ended = true;
    if (ended) vcl::Application->ProcessMessages();
  }
}

void TestClock::Refuse(bool refuse) { State().refuse = refuse; }

int TestClock::Starts() { return State().starts; }

}  // namespace vcl_testing
