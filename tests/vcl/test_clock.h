// The tests' clock for the system timers, the same on every widget set:
// real time cannot be waited for exactly. While in use, each timer created
// gets its system timer from this clock, which counts the system timers
// asked for and can refuse them, as a system with none left does.
#pragma once

namespace vcl_testing {

class TestClock {
 public:
  // Timers created from now on run on this clock (until vcl::Hooks() is
  // cleared); no system timer is refused, and no start counted yet.
  static void Use();
  // Lets `milliseconds` pass, one at a time. Each period that ends posts its
  // timer's tick to the application's message loop, as a system timer's
  // tick arrives, and the loop handles what is waiting.
  static void Advance(unsigned milliseconds);
  // The system timers asked for from now on are refused (or granted again).
  static void Refuse(bool refuse);
  // How many system timers were asked for since Use.
  static int Starts();
};

}  // namespace vcl_testing
