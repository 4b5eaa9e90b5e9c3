// The window's native controls on either widget set: the actions and most
// read-backs are those of the rule tests' driver for the widget set linked
// in (tests/vcl/qt/qt_driver.cpp or win32/win32_driver.cpp). What no driver offers is
// in qt_native.cpp and win32_native.cpp.
#include "native.h"

#include "driver.h"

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

std::string ShownCaption(const vcl::TControl& control) { return Driver().ShownCaption(control); }

vcl::peers::Rect ShownBounds(const vcl::TControl& control) { return Driver().ShownBounds(control); }

std::string ShownText(const vcl::TEdit& edit) { return Driver().ShownText(edit); }

}  // namespace window_testing::native
