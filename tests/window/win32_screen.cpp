// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "win32_screen.h"
#include <windows.h>

#include <cstdlib>

#include "vcl/win32/Win32WidgetSet.h"

namespace window_testing::win32 {

namespace {

HWND FrameOf(vcl::TForm& form) { return GetAncestor(vcl::win32::WindowOf(form), GA_ROOT); }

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
  GetWindowRect(vcl::win32::WindowOf(control), &r);
  MapWindowPoints(nullptr, FrameOf(form), reinterpret_cast<POINT*>(&r), 2);
  return BoxOf(r);
}

int FontHeightOf(const vcl::TControl& control) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(vcl::win32::WindowOf(control), WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  if (!font || !GetObjectW(font, sizeof logical, &logical)) return 0;
  return std::abs(logical.lfHeight);
}

}  // namespace window_testing::win32
