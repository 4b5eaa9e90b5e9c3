// The rule tests run inside one application object, as the program does,
// on the widget set linked in: the fake one (no toolkit, no display), Qt on
// its offscreen platform, or Win32.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // Also when run by hand or while CTest lists the tests: no display needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  vcl::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle("Varnick");
  return RUN_ALL_TESTS();
}
