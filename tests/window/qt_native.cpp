// What only the Qt widgets can tell the window tests, beside the driver's
// read-backs (native.cpp).
#include <QWidget>

#include "native.h"
#include "qt_driver.h"

namespace window_testing::native {

std::optional<std::string> WhyAccessibleNamesCannotBeRead() { return std::nullopt; }

bool TakesFocus(const vcl::TControl& control) { return qt_driver::WidgetOf(control)->focusPolicy() != Qt::NoFocus; }

bool HasFixedSize(vcl::TForm& form) {
  const QWidget* window = qt_driver::WidgetOf(form)->window();
  return window->minimumSize() == window->maximumSize() && window->size() == window->minimumSize();
}

}  // namespace window_testing::native
