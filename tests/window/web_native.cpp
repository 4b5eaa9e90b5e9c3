// What only the page's elements can tell the window tests, beside the
// driver's read-backs (native.cpp).
#include <emscripten/val.h>

#include "native.h"
#include "web/web_elements.h"

namespace window_testing::native {

using emscripten::val;

// Read from Chromium's accessibility tree by the driver.
std::optional<std::string> WhyAccessibleNamesCannotBeRead() { return std::nullopt; }

// Whether Tab visits the element: a control that Tab passes by (a label, a
// frame, the picture) is out of the page's tab order.
bool TakesFocus(const vcl::TControl& control) { return web_testing::ElementOf(control)["tabIndex"].as<int>() >= 0; }

bool HasFixedSize(vcl::TForm& form) {
  // The window on the page has no edge to drag and no maximise button.
  const val window = web_testing::ElementOf(form);
  return val::global("getComputedStyle")(window)["resize"].as<std::string>() == "none" &&
         window.call<val>("querySelector", std::string("[aria-label=Maximize]")).isNull();
}

}  // namespace window_testing::native
