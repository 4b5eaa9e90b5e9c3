// The page's element that shows a control or a menu item, found through its
// peer: what the web tests read back and click.
#pragma once

#include <emscripten/val.h>

#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/web/WebControl.h"
#include "vcl/web/WebMenus.h"

namespace web_testing {

// The element the user works with (undefined for a control of another
// widget set).
inline emscripten::val ElementOf(const vcl::TControl& control) {
  if (auto* web = dynamic_cast<const vcl::web::WebControl*>(control.Peer())) return web->Inner();
  return emscripten::val::undefined();
}

// The button of a menu item in its bar or menu.
inline emscripten::val ElementOf(const vcl::TMenuItem& item) {
  if (auto* web = dynamic_cast<const vcl::web::WebMenuItem*>(item.Peer())) return web->Button();
  return emscripten::val::undefined();
}

}  // namespace web_testing
