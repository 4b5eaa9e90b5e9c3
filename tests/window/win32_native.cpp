// The window's native controls on the Win32 widget set under Wine: the
// actions go through the rule tests' Win32 driver (system input queue,
// button and slider messages, clipboard), read-back from the windows.
// The class library first: its message box constants (MB_OK, IDYES, ...)
// share their names with the macros of windows.h, which must come after.
#include "driver.h"
#include <windows.h>

#include "native.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace window_testing::native {

namespace {

vcl_rules::Driver& Driver() { return vcl_rules::TheDriver(); }

}  // namespace

void ShowActive(vcl::TForm& form) { Driver().ShowActive(form); }

int PressKey(vcl::TWinControl& control, Key key) {
  const vcl_rules::Key k = key == Key::Left       ? vcl_rules::Key::Left
                           : key == Key::Right    ? vcl_rules::Key::Right
                           : key == Key::PageUp   ? vcl_rules::Key::PageUp
                                                  : vcl_rules::Key::PageDown;
  auto* bar = dynamic_cast<vcl::TTrackBar*>(&control);
  if (bar) Driver().TakeScrollNotifications(*bar);
  Driver().PressKey(control, {k});
  return bar ? Driver().TakeScrollNotifications(*bar) : 0;
}

void PressAccessKey(vcl::TForm& form, char letter) { Driver().PressAccessKey(form, letter); }

void ClickBesideThumb(vcl::TTrackBar& bar) { Driver().ClickBesideThumb(bar, true); }

void ClickButton(vcl::TButton& button) { Driver().Click(button); }

void Type(vcl::TEdit& edit, const std::string& utf8) { Driver().Type(edit, utf8); }

void Paste(vcl::TEdit& edit, const std::string& utf8) { Driver().Paste(edit, utf8); }

std::string AccessibleName(const vcl::TControl& control) { return Driver().AccessibleName(control); }

std::optional<std::string> WhyAccessibleNamesCannotBeRead() {
  return "Wine's oleacc gives the system's controls no accessible names (an edit box's comes from the label before "
         "it, a frame's from its group box), so what screen readers would read cannot be read back here";
}

std::string ShownCaption(const vcl::TControl& control) { return Driver().ShownCaption(control); }

bool TakesFocus(const vcl::TControl& control) {
  // A control that Tab passes by and a click does not focus: a static text
  // or a frame, without WS_TABSTOP.
  return (GetWindowLongPtrW(vcl::win32::WindowOf(control), GWL_STYLE) & WS_TABSTOP) != 0;
}

bool HasFixedSize(vcl::TForm& form) {
  const HWND frame = GetAncestor(vcl::win32::WindowOf(form), GA_ROOT);
  const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  return (style & WS_THICKFRAME) == 0 && (style & WS_MAXIMIZEBOX) == 0;
}

}  // namespace window_testing::native
