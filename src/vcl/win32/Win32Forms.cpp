// The Win32 peer of the window, and the window procedures of our classes.
#include <windows.h>

#include <set>

#include "vcl/Controls.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl::win32 {

std::set<Win32Form*>& Forms() {
  static std::set<Win32Form*> forms;
  return forms;
}

HICON& ProgramIcon() {
  static HICON icon = nullptr;
  return icon;
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToChild(window, message, wParam, lParam, result)) return result;
  Win32Form* form = Win32Form::Of(window);
  switch (message) {
    case WM_COMMAND:
      if (lParam == 0 && HIWORD(wParam) == 0) {
        auto found = ItemsById().find(LOWORD(wParam));
        if (found != ItemsById().end()) Guarded([&] { found->second->Chosen(); });
        return 0;
      }
      break;
    case WM_INITMENUPOPUP: {
      // An item with a menu of its own reports its opening.
      auto found = ItemsByMenu().find(reinterpret_cast<HMENU>(wParam));
      if (found != ItemsByMenu().end()) Guarded([&] { found->second->Chosen(); });
      return 0;
    }
    case WM_ACTIVATE:
      // Activated, and not minimised: the focus goes into the window's
      // controls rather than to the bare window, where keys would do nothing.
      if (form && LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
        form->FocusOnActivation();
        return 0;
      }
      break;
    case WM_DPICHANGED:
      if (form) {
        form->DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing hides the window; the component decides what follows.
      if (form) {
        ShowWindow(window, SW_HIDE);
        Guarded([&] { form->sink.Closed(); });
      }
      return 0;
    case WM_ERASEBKGND:
      if (form) {
        RECT rect{};
        GetClientRect(window, &rect);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, form->background);
        return 1;
      }
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToChild(window, message, wParam, lParam, result)) return result;
  if (message == WM_ERASEBKGND) {
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(reinterpret_cast<HDC>(wParam), &rect, BackgroundOf(window));
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    PaintImage(window, dc);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(reinterpret_cast<HDC>(wParam), &rect, BackgroundOf(window));
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HBRUSH BackgroundOf(HWND window) {
  for (HWND up = window; up; up = GetParent(up))
    if (Win32Form* form = Win32Form::Of(up)) return form->background;
  return GetSysColorBrush(COLOR_BTNFACE);
}

HWND WindowOf(const TControl& control) {
  if (const auto* form = dynamic_cast<const Win32Form*>(control.Peer())) return form->Frame();
  const auto* peer = dynamic_cast<const Win32Control*>(control.Peer());
  return peer ? peer->Window() : nullptr;
}

}  // namespace vcl::win32
