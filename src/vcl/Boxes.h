// Message boxes, and the hooks through which tests answer the real dialogs
// and boxes. Below every component: a failure anywhere may end in a box.
#pragma once

#include <functional>
#include <memory>

#include "vcl/Classes.h"
#include "vcl/peers/TimerPeer.h"

namespace vcl {

class TOpenDialog;

// Message box flags and answers.
enum : unsigned {
  MB_OK = 0x0,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// A modal message box centred on the screen. MB_YESNO boxes show "&Yes"
// (default, Enter) and "&No" (cancel, Esc); closing one with its close
// button answers IDYES. MB_OK boxes show "OK" for both Enter and Esc.
int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);

// The seam. Tests set these; each empty member means "use the real dialog".
struct UiHooks {
  // Gets the dialog with its set-up; returns true and sets FileName to accept.
  std::function<bool(TOpenDialog& dialog)> executeFileDialog;
  std::function<int(const AnsiString& text, const AnsiString& caption, unsigned flags)> messageBox;
  // Makes the system timers of the timers created from then on: a clock of
  // the test's own instead of the system's (real time cannot be waited for
  // exactly), which can also refuse a timer as a system without any left.
  std::function<std::unique_ptr<peers::TimerPeer>(peers::TimerSink& sink)> makeTimer;
};
UiHooks& Hooks();

}  // namespace vcl
