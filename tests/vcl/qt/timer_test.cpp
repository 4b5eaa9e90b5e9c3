// The timer on Qt's own clock: the system timer's ticks arrive by
// themselves. The timer's rules run on Qt in tests/vcl (timer_rules_test.cpp,
// through qt/qt_driver.cpp) on a clock of the test.
#include "vcl_test_support.h"

namespace {

using namespace vcl;

class TimerTest : public vcl_rules::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    vcl::Hooks().makeTimer = nullptr;  // the system's clock, not the tests'
  }
  int ticks = 0;
};

// The real clock, with a short period and a bounded wait.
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

}  // namespace
