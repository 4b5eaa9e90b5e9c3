// The Win32 widget set: peers over the Windows API alone (user32, gdi32,
// comctl32, comdlg32). Only src/vcl/win32 includes <windows.h>; everything
// here is glue, no rule of the class library.
//
// Every control is a window of a system class (BUTTON, EDIT, STATIC,
// msctls_trackbar32) or of one of ours (the window, the group box's client
// area, the picture). A control's notifications go to its parent window, so
// every parent passes them back to the peer of the control that sent them:
// the peer, not its parent, turns them into calls on the component.
//
// Sizes and positions cross the seam in pixels at 96 DPI; the peers scale
// them with the system's DPI, so the window keeps its proportions on a
// high-DPI screen. The icon view alone is drawn 1:1.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/peers/WidgetSet.h"

namespace vcl {
class TControl;
class TForm;
class TMainMenu;
class TMenuItem;
}  // namespace vcl

namespace vcl::win32 {

// UTF-8 to UTF-16 (back: platform::WideToUtf8). Lenient where the
// platform layer's own conversion for paths is strict: a text shown in a
// control keeps what it can of malformed bytes.
std::wstring Wide(const std::string& text);

// The DPI the windows are laid out at (96 on a screen at 100 %): the
// system's at start, then that of the monitor the window was moved to. A
// length at 96 DPI scaled to it and back.
int Dpi();
void UseDpi(int dpi);
int Scale(int length);
int Unscale(int length);

// The window of a control, of a form, and the menu bar of a menu (null for
// a control of another widget set).
HWND WindowOf(const TControl& control);
HMENU MenuOf(const TMainMenu& menu);
// The command id of a menu item, as WM_COMMAND carries it (0: none).
UINT CommandOf(const TMenuItem& item);

// The window text of a control's window, as UTF-8.
std::string WindowText(HWND window);

// The access key of a caption: the character after a single '&', in upper
// case; 0 when it has none.
wchar_t AccessKeyOf(const std::string& caption);
// The header of a top-down picture of the picture control's size (rows from
// the top, as an IndexedImage keeps them) with `bitCount` bits a pixel.
BITMAPINFOHEADER PictureHeader(WORD bitCount);

// Handles the keys that a window's controls take before the windows see
// them: access keys (Alt+letter), Enter on a button, Tab between controls.
// True when `message` was used up. The event loops of the program and of
// the tests' drivers call it for every message.
bool PreTranslate(MSG& message);

// Runs the messages that are waiting, without blocking; false once WM_QUIT
// was seen (it is posted again for the caller's loop).
bool PumpWaitingMessages();

// The menu that a menu item opens (null when it opens none), as
// WM_INITMENUPOPUP names it.
HMENU SubMenuOf(const TMenuItem& item);

}  // namespace vcl::win32
