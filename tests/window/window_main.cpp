// Runs the window tests with one application object for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // Also when CTest lists the tests: the window never needs a real display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  vcl::TApplication application(argc, argv);
  application.SetTitle("Varnick");
  return RUN_ALL_TESTS();
}
