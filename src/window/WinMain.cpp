// The program's entry point: sets up the class library's application object
// and hands over to the start-up routine, which ignores the command line.
#include "window/Main.h"
#include "resources.h"

int main(int argc, char** argv) {
  vcl::TApplication application(argc, argv);
  application.SetIcon(resources::MainIconImage());
  return WinMain(nullptr, nullptr, "", 1);
}
