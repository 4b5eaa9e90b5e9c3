// The main of every test program that runs the class library: one
// application object for the whole process, as the program has, on the
// widget set linked in (the fake one, Qt on its offscreen platform, or
// Win32 under Wine).
#include <gtest/gtest.h>

#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page goes on after main; its runner reads the status here.
EM_JS(void, varnick_report_exit, (int status), { window.varnickExit = status; });
#endif

#include "vcl/Forms.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  // Also when run by hand or while CTest lists the tests: no display needed.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  vcl::TApplication application;
  application.Initialize();
  application.SetTitle("Varnick");
  const int status = RUN_ALL_TESTS();
#ifdef __EMSCRIPTEN__
  varnick_report_exit(status);
#endif
  return status;
}
