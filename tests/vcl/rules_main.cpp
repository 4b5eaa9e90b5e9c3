// The rule tests run inside one application object, as the program does,
// here on the fake widget set: no toolkit, no display.
#include <gtest/gtest.h>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle("Varnick");
  return RUN_ALL_TESTS();
}
