// The entry point of varnick.exe, a program of the Windows GUI subsystem (no
// console window). It is the Unicode form, wWinMain (linked with -municode):
// the name WinMain belongs to the window's own start-up routine, which the
// compiler gives C linkage on Windows as it does main. The Windows headers
// stay in this file: the class library's own names (MB_OK, IDYES) are macros
// there.
#include <windows.h>

int StartVarnick();

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return StartVarnick(); }
