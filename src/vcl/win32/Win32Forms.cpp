// The Win32 peer of the window: the registry of forms, the program's icon
// on each, and the window procedure of the frames.
#include <windows.h>

#include <set>
#include <string>

#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32Menus.h"

namespace vcl::win32 {

// The registries of live peers are never destroyed: a component that is
// itself a static object (or held by one) goes after the function-local
// statics made later, and its peer still leaves its registry then.
std::set<Win32Form*>& Forms() {
  static auto* const forms = new std::set<Win32Form*>;
  return *forms;
}

HICON& ProgramIcon() {
  static HICON icon = nullptr;
  return icon;
}

void ShowIcon(HWND window, HICON icon) {
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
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
    case WM_SYSCOMMAND:
      // A form minimises with the application: its button stays on the
      // taskbar, and brings every form back.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(window, GW_OWNER) == ApplicationWindow()) {
        ShowOwnedPopups(ApplicationWindow(), FALSE);
        ShowWindow(ApplicationWindow(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing hides the window; the component decides what follows.
      if (form) {
        ShowWindow(window, SW_HIDE);
        UpdateTaskbarButton();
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

LRESULT EraseBackground(HWND window, HDC dc) {
  RECT rect{};
  GetClientRect(window, &rect);
  FillRect(dc, &rect, BackgroundOf(window));
  return 1;
}

HBRUSH BackgroundOf(HWND window) {
  for (HWND up = window; up; up = GetParent(up))
    if (Win32Form* form = Win32Form::Of(up)) return form->background;
  return GetSysColorBrush(COLOR_BTNFACE);
}


std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink) { return std::make_unique<Win32Form>(sink); }

}  // namespace vcl::win32
