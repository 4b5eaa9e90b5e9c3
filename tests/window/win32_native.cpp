// What only the Win32 windows can tell the window tests, beside the driver's
// read-backs (native.cpp).
// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "native.h"
#include <windows.h>

#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace window_testing::native {

std::optional<std::string> WhyAccessibleNamesCannotBeRead() {
  return "Wine's oleacc gives the system's controls no accessible names (an edit box's comes from the label before "
         "it, a frame's from its group box), so what screen readers would read cannot be read back here";
}

bool TakesFocus(const vcl::TControl& control) {
  // A control that Tab passes by and a click does not focus: a static text
  // or a frame, without WS_TABSTOP.
  return (GetWindowLongPtrW(win32_driver::WindowOf(control), GWL_STYLE) & WS_TABSTOP) != 0;
}

bool HasFixedSize(vcl::TForm& form) {
  const HWND frame = GetAncestor(win32_driver::WindowOf(form), GA_ROOT);
  const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  return (style & WS_THICKFRAME) == 0 && (style & WS_MAXIMIZEBOX) == 0;
}

}  // namespace window_testing::native
