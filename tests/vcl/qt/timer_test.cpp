// The timer: Enabled set to its own value does nothing, switching on starts a
// new period, switching off stops, a refused timer throws and stays off.
#include "vcl_test_support.h"

namespace {

using namespace vcl;

class TimerTest : public vcl_testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    // Every system timer the component asks for passes here.
    Hooks().timerAvailable = [this] {
      ++starts;
      return available;
    };
  }

  int starts = 0;
  bool available = true;
  int ticks = 0;
};

TEST_F(TimerTest, StartsIdleLikeAnyTimerWithoutAHandler) {
  TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(starts, 0);
}

struct EnableCase {
  const char* name;
  std::vector<bool> settings;  // applied in order to a timer that starts off
  int starts;                  // system timers asked for
  bool running;
};

class TimerEnable : public TimerTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(TimerEnable, OnlyAChangeOfEnabledTouchesTheSystemTimer) {
  const EnableCase& c = GetParam();
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(900);
  timer.SetEvent("OnTimer", [this](TObject*) { ++ticks; });
  ASSERT_EQ(starts, 0);

  for (const bool value : c.settings) {
    timer.SetEnabled(value);
    EXPECT_EQ(timer.Enabled(), value);
  }
  EXPECT_EQ(starts, c.starts);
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

// The one test on the real clock, with a short period and a bounded wait:
// the system timer's ticks arrive by themselves. Every other test steps the
// timer with Tick.
TEST_F(TimerTest, SystemTimerTicksByItselfUntilSwitchedOff) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(5);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  ASSERT_TRUE(timer.Running());

  EXPECT_TRUE(vcl_testing::WaitFor([this] { return ticks >= 2; }, 2000));

  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
  const int stopped = ticks;
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ticks, stopped);
  timer.Tick();  // no system timer, no tick
  EXPECT_EQ(ticks, stopped);
}

TEST_F(TimerTest, SwitchingOnStartsAFullNewPeriod) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetInterval(60 * 60 * 1000);  // an hour: no tick of the clock comes during the test
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  EXPECT_EQ(starts, 1);
  timer.Tick();  // Tick stands in for the end of a period
  EXPECT_EQ(ticks, 1);

  // Off and on again: a new system timer, counting a whole interval from
  // now, so nothing ticks at once.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  EXPECT_EQ(starts, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(timer.Running());
  timer.Tick();
  EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, NewIntervalWhileRunningStartsANewPeriod) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  timer.SetEnabled(true);
  EXPECT_EQ(starts, 1);
  timer.SetInterval(1000);  // unchanged
  EXPECT_EQ(starts, 1);
  timer.SetInterval(900);
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(timer.Running());
}

TEST_F(TimerTest, RefusedTimerThrowsAndStaysOff) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  available = false;

  try {
    timer.SetEnabled(true);
    FAIL() << "no failure";
  } catch (const EOutOfResources& failure) {
    EXPECT_EQ(failure.Message(), "Not enough timers available");
  }
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Running());
  timer.Tick();
  EXPECT_EQ(ticks, 0);

  // Switching it on again asks the system again.
  available = true;
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(starts, 2);
}

TEST_F(TimerTest, RefusalInsideAHandlerReachesTheExceptionBox) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([this](TObject*) { ++ticks; });
  available = false;
  auto form = vcl_testing::MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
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

TEST_F(TimerTest, HandlerBoundWhileEnabledStartsTheTimerOnce) {
  TTimer timer(nullptr);
  EXPECT_FALSE(timer.Running());
  timer.SetEvent("OnTimer", [this](TObject*) { ++ticks; });
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(starts, 1);
  timer.SetEvent("OnTimer", [this](TObject*) { ticks += 10; });
  EXPECT_EQ(starts, 1);  // the period goes on
  timer.Tick();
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

class TimerRunning : public TimerTest, public ::testing::WithParamInterface<RunCase> {};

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
    // A tick reaches the handler exactly while the system timer runs.
    const int before = ticks;
    timer.Tick();
    EXPECT_EQ(ticks, before + (step.running ? 1 : 0)) << "after step " << i;
  }
  EXPECT_EQ(starts, c.starts);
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

TEST_F(TimerTest, HandlerThatClearsItselfStopsTheTimer) {
  TTimer timer(nullptr);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    timer.SetOnTimer(nullptr);
  });
  ASSERT_TRUE(timer.Running());
  timer.Tick();
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.Running());
  EXPECT_FALSE(timer.OnTimer());
  EXPECT_TRUE(timer.Enabled());  // only the handler went
}

TEST_F(TimerTest, DescriptionSettings) {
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
