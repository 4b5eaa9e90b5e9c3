// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "win32_screen.h"
#include <windows.h>

#include <cstdlib>

#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace window_testing::win32 {

namespace {

HWND FrameOf(vcl::TForm& form) { return GetAncestor(win32_driver::WindowOf(form), GA_ROOT); }

Box BoxOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

int DpiInUse() { return vcl::win32::Dpi(); }

void MoveToMonitorOfDpi(vcl::TForm& form, int dpi, int dx, int dy) {
  const HWND frame = FrameOf(form);
  RECT suggested{};
  GetWindowRect(frame, &suggested);
  OffsetRect(&suggested, dx, dy);
  SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

Box OuterBox(vcl::TForm& form) {
  RECT r{};
  GetWindowRect(FrameOf(form), &r);
  return BoxOf(r);
}

Box ClientBox(vcl::TForm& form) {
  RECT r{};
  GetClientRect(FrameOf(form), &r);
  return BoxOf(r);
}

Box PlaceIn(vcl::TForm& form, const vcl::TControl& control) {
  RECT r{};
  GetWindowRect(win32_driver::WindowOf(control), &r);
  MapWindowPoints(nullptr, FrameOf(form), reinterpret_cast<POINT*>(&r), 2);
  return BoxOf(r);
}

int FontHeightOf(const vcl::TControl& control) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(win32_driver::WindowOf(control), WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  if (!font || !GetObjectW(font, sizeof logical, &logical)) return 0;
  return std::abs(logical.lfHeight);
}

// The window font's text height at a DPI, read from the system: "MS Sans
// Serif" at 8 points (13 pixels at 96 DPI), or the message font where the
// face is missing. The window scales by it, not by the DPIs.
int WindowFontTextHeight(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW logical = metrics.lfMessageFont;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"MS Sans Serif");
  HDC dc = GetDC(nullptr);
  bool installed = false;
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) CALLBACK -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&installed), 0);
  if (installed) wcscpy(logical.lfFaceName, L"MS Sans Serif");
  logical.lfHeight = -MulDiv(8, dpi, 72);
  logical.lfWeight = FW_NORMAL;
  logical.lfItalic = FALSE;
  HFONT font = CreateFontIndirectW(&logical);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return text.tmHeight;
}


}  // namespace window_testing::win32
