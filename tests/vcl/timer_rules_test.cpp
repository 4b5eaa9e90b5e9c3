// The timer: Enabled set to its own value does nothing, switching on starts a
// new period, switching off stops, a refused timer throws and stays off.
#include "driver.h"

namespace {

using namespace vcl;
using vcl_testing::TestClock;

class TimerRules : public vcl_rules::RuleTest {
 protected:
  // The system timers the component asked for.
  static int Starts() { return TestClock::Starts(); }

  int ticks = 0;
};

TEST_F(TimerRules, StartsIdleLikeAnyTimerWithoutAHandler) {
  TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(Starts(), 0);
}

struct EnableCase {
  const char* name;
  std::vector<bool> settings;  // applied in order to a timer that starts off
  int starts;                  // system timers asked for
  bool running;
};

class TimerEnable : public TimerRules, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(TimerEnable, OnlyAChangeOfEnabledTouchesTheSystemTimer) {
  const EnableCase& c = GetParam();
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(900);
  timer.SetEvent("OnTimer", [this](TObject*) { ++ticks; });
  ASSERT_EQ(Starts(), 0);

  for (const bool value : c.settings) {
    timer.SetEnabled(value);
    EXPECT_EQ(timer.Enabled(), value);
  }
  EXPECT_EQ(Starts(), c.starts);
  EXPECT_EQ(timer.Running(), c.running);
  EXPECT_EQ(ticks, 0);  // nothing ticks before a period has passed
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerEnable,
    ::testing::Values(EnableCase{"OffToOff", {false}, 0, false}, EnableCase{"On", {true}, 1, true},
                      // The second "on" is no restart: the running period goes on.
                      EnableCase{"OnOn", {true, true}, 1, true}, EnableCase{"OnOff", {true, false}, 1, false},
                      EnableCase{"OnOffOff", {true, false, false}, 1, false},
                      // Every switch on is a new period.
                      EnableCase{"OnOffOn", {true, false, true}, 2, true},
                      EnableCase{"OnOnOffOnOn", {true, true, false, true, true}, 2, true}),
    [](const ::testing::TestParamInfo<EnableCase>& info) { return std::string(info.param.name); });

TEST_F(TimerRules, SystemTimerTicksEveryPeriodUntilSwitchedOff) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(900);
  timer.SetOnTimer([this](TObject* sender) {
    EXPECT_NE(sender, nullptr);
    ++ticks;
  });
  timer.SetEnabled(true);
  TestClock::Advance(899);
  EXPECT_EQ(ticks, 0);
  TestClock::Advance(1);
  EXPECT_EQ(ticks, 1);
  TestClock::Advance(1800);
  EXPECT_EQ(ticks, 3);
  timer.SetEnabled(false);
  TestClock::Advance(5000);
  EXPECT_EQ(ticks, 3);
  timer.Tick();  // no system timer, no tick
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerRules, SwitchingOnStartsAFullNewPeriod) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(900);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  TestClock::Advance(600);
  // Off and on again: a new period of a whole interval from now.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  EXPECT_EQ(Starts(), 2);
  TestClock::Advance(600);
  EXPECT_EQ(ticks, 0);
  TestClock::Advance(300);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerRules, NewIntervalWhileRunningStartsANewPeriod) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  EXPECT_EQ(Starts(), 1);
  TestClock::Advance(800);
  timer.SetInterval(1000);  // unchanged
  EXPECT_EQ(Starts(), 1);
  timer.SetInterval(900);
  EXPECT_EQ(Starts(), 2);
  EXPECT_TRUE(timer.Running());
  TestClock::Advance(899);
  EXPECT_EQ(ticks, 0);
  TestClock::Advance(1);
  EXPECT_EQ(ticks, 1);
}

// The system refuses a timer.
TEST_F(TimerRules, RefusedTimerThrowsAndStaysOff) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  TestClock::Refuse(true);
  try {
    timer.SetEnabled(true);
    FAIL() << "no failure";
  } catch (const EOutOfResources& failure) {
    EXPECT_EQ(failure.Message(), "Not enough timers available");
  }
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
  timer.Tick();
  TestClock::Advance(2000);
  EXPECT_EQ(ticks, 0);

  // Switching it on again asks the system again.
  TestClock::Refuse(false);
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(Starts(), 2);
}

TEST_F(TimerRules, RefusalInsideAHandlerReachesTheExceptionBox) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  TestClock::Refuse(true);
  auto form = vcl_rules::MakeForm();
  auto* box = vcl_rules::Place<TCheckBox>(*form);
  bool after = false;
  box->OnClick = [&](TObject*) {
    timer.SetEnabled(true);
    after = true;  // never reached: the failure ends the handler
  };
  box->SetChecked(true);

  EXPECT_FALSE(after);
  EXPECT_TRUE(box->Checked());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Not enough timers available.");
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(TimerRules, HandlerBoundWhileEnabledStartsTheTimerOnce) {
  TTimer timer(nullptr);
  EXPECT_FALSE(timer.Running());
  timer.SetEvent("OnTimer", [this](TObject*) { ++ticks; });
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(Starts(), 1);
  TestClock::Advance(500);
  timer.SetEvent("OnTimer", [this](TObject*) { ticks += 10; });
  EXPECT_EQ(Starts(), 1);  // the period goes on
  TestClock::Advance(500);
  EXPECT_EQ(ticks, 10);
}

// Whatever is changed, and in whatever order, the system timer runs exactly
// while the timer is enabled, has an interval and has a handler.
enum class Change { Handler, NoHandler, On, Off, NoInterval, Interval };

struct Step {
  Change change;
  bool running;  // afterwards
};

struct RunCase {
  const char* name;
  std::vector<Step> steps;  // applied to a new timer: enabled, 1000 ms, no handler
  int starts;               // system timers asked for
};

class TimerRunning : public TimerRules, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TimerRunning, FollowsEnabledIntervalAndHandler) {
  const RunCase& c = GetParam();
  TTimer timer(nullptr);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    switch (step.change) {
      case Change::Handler: timer.SetOnTimer([this](TObject*) { ++ticks; }); break;
      case Change::NoHandler: timer.SetOnTimer(nullptr); break;
      case Change::On: timer.SetEnabled(true); break;
      case Change::Off: timer.SetEnabled(false); break;
      case Change::NoInterval: timer.SetInterval(0); break;
      case Change::Interval: timer.SetInterval(900); break;
    }
    EXPECT_EQ(timer.Running(), step.running) << "after step " << i;
    // A period's end reaches the handler exactly while the system timer runs.
    const int before = ticks;
    TestClock::Advance(1000);
    EXPECT_EQ(ticks, before + (step.running ? 1 : 0)) << "after step " << i;
  }
  EXPECT_EQ(Starts(), c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerRunning,
    ::testing::Values(
        RunCase{"HandlerStartsAnEnabledTimer", {{Change::Handler, true}}, 1},
        RunCase{"NoHandlerStopsIt", {{Change::Handler, true}, {Change::NoHandler, false}}, 1},
        RunCase{"HandlerAgainStartsAgain",
                {{Change::Handler, true}, {Change::NoHandler, false}, {Change::Handler, true}}, 2},
        RunCase{"NoIntervalStopsIt",
                {{Change::Handler, true}, {Change::NoInterval, false}, {Change::Interval, true}}, 2},
        RunCase{"HandlerOfADisabledTimerWaits",
                {{Change::Off, false}, {Change::Handler, false}, {Change::On, true}}, 1},
        RunCase{"EnabledWithoutHandlerStaysIdle", {{Change::Off, false}, {Change::On, false}}, 0},
        RunCase{"HandlerClearedWhileOffStaysIdleWhenOn",
                {{Change::Handler, true}, {Change::Off, false}, {Change::NoHandler, false}, {Change::On, false}}, 1},
        RunCase{"HandlerWithoutIntervalWaits",
                {{Change::NoInterval, false}, {Change::Handler, false}, {Change::Interval, true}}, 1}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(TimerRules, HandlerThatClearsItselfStopsTheTimer) {
  TTimer timer(nullptr);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    timer.SetOnTimer(nullptr);
  });
  ASSERT_TRUE(timer.Running());
  TestClock::Advance(3000);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.Running());
  EXPECT_FALSE(timer.OnTimer());
  EXPECT_TRUE(timer.Enabled());  // only the handler went
}

TEST_F(TimerRules, DescriptionSettings) {
  TTimer timer(nullptr);
  timer.SetProperty("Enabled", false);
  timer.SetProperty("Interval", 900);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 900u);
  EXPECT_THROW(timer.SetProperty("Interval", -1), Exception);
  EXPECT_THROW(timer.SetProperty("Enabled", 1), Exception);
  EXPECT_THROW(timer.SetProperty("Tag", 1), Exception);
  EXPECT_THROW(timer.SetEvent("OnClick", [](TObject*) {}), Exception);
}

}  // namespace
