// The web widget set: the class library's peers as elements of the page
// (HTML controls in a window-like box), built to WebAssembly. Only
// src/vcl/web touches the page's document; everything here is glue, no rule
// of the class library. What the tests of the web widget set may look at is
// below.
#pragma once

#include <emscripten/val.h>

#include <string>

namespace vcl {
class TControl;
class TMenuItem;
}  // namespace vcl

namespace vcl::web {

// The element that shows a control: the <button>, <input>, <canvas>, ... the
// user works with (undefined for a control of another widget set).
emscripten::val ElementOf(const TControl& control);
// The element of a menu item in its bar or menu.
emscripten::val ElementOf(const TMenuItem& item);
// The <dialog> of the message box or warning shown now, or null.
emscripten::val OpenBox();

}  // namespace vcl::web
