// What the Win32 window tests read from the system's windows and tell them,
// without windows.h: its macros clash with the class library's names.
#pragma once

#include "vcl/vcl.h"

namespace window_testing::win32 {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

// The DPI the windows are laid out at.
int DpiInUse();

// The system's notice that the window moved to a monitor of `dpi`, with
// its outer rectangle suggested where it is now, moved by (dx, dy).
void MoveToMonitorOfDpi(vcl::TForm& form, int dpi, int dx, int dy);

// The window's outer rectangle on the screen, its client area, and a
// control's place inside that client area.
Box OuterBox(vcl::TForm& form);
Box ClientBox(vcl::TForm& form);
Box PlaceIn(vcl::TForm& form, const vcl::TControl& control);

// The cell height of the font a control draws with, in pixels.
int FontHeightOf(const vcl::TControl& control);

// The window font's text height at a DPI, as the system draws it.
int WindowFontTextHeight(int dpi);

}  // namespace window_testing::win32
