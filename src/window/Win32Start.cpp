// What varnick.exe's entry point runs: the class library's application
// object on the Win32 widget set, and the start-up routine, which ignores
// the command line.
#include "resources.h"
#include "window/Main.h"

int StartVarnick() {
  int argc = 1;
  char name[] = "varnick";
  char* argv[] = {name, nullptr};
  vcl::TApplication application(argc, argv);
  application.SetIcon(resources::MainIconImage());
  return WinMain(nullptr, nullptr, "", 1);
}
