// The program file, one for Linux and Windows: the application object on
// the widget set linked in, with the program's icon, and the start-up
// routine's three steps (initialise, create the form, run).
#include "platform/files.h"
#include "resources.h"
#include "window/Main.h"

// On Windows this is the entry point of a program of the GUI subsystem: the
// compiler gives WinMain C linkage there, as it does main, and the run-time
// library calls it with the arguments the system passes, which the editor
// does not read. Elsewhere main calls it.
int VARNICK_WINMAIN_CALL WinMain(void*, void*, const char*, int) {
  platform::TreatFileSizeLimitAsWriteError();
  vcl::TApplication application;
  application.SetIcon(resources::MainIconImage());
  return RunStartUp([] {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Varnick");
    vcl::Application->CreateForm(Form_GXE);
    vcl::Application->Run();
  });
}

#ifndef _WIN32
int main() { return WinMain(nullptr, nullptr, "", 1); }
#endif
