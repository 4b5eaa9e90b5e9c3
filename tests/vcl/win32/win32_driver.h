// What the tests of the Win32 widget set (and the window tests on it) read
// the native windows and menus by: each found from the peer that a
// component holds, the handle the seam already gives. The widget set itself
// keeps no such hook.
#pragma once

#include <windows.h>

#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32Menus.h"

namespace win32_driver {

// The window of a control, the frame of a form (null for a control of
// another widget set).
inline HWND WindowOf(const vcl::TControl& control) {
  if (const auto* form = dynamic_cast<const vcl::win32::Win32Form*>(control.Peer())) return form->Frame();
  const auto* peer = dynamic_cast<const vcl::win32::Win32Control*>(control.Peer());
  return peer ? peer->Window() : nullptr;
}

// The command id of a menu item, as WM_COMMAND carries it (0: none).
inline UINT CommandOf(const vcl::TMenuItem& item) {
  const auto* peer = dynamic_cast<const vcl::win32::Win32MenuItem*>(item.Peer());
  return peer ? peer->id : 0;
}

// The menu that a menu item opens (null when it opens none), as
// WM_INITMENUPOPUP names it.
inline HMENU SubMenuOf(const vcl::TMenuItem& item) {
  const auto* peer = dynamic_cast<const vcl::win32::Win32MenuItem*>(item.Peer());
  return peer ? peer->SubMenu() : nullptr;
}

}  // namespace win32_driver
