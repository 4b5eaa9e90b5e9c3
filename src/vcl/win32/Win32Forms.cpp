// The Win32 peer of the window, and the window procedures of our classes.
#include <windows.h>

#include <set>
#include <string>

#include "vcl/Controls.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32WidgetSet.h"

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

namespace {

// Posted to the application's window once it is active: the activation goes
// on to the form the user worked in last.
constexpr UINT kPassActivation = WM_APP + 1;

// The form of the application's window that was active last, or any of its
// forms on the screen.
HWND FormToActivate() {
  const HWND application = ApplicationWindow();
  HWND last = GetLastActivePopup(application);
  if (last && last != application && IsWindowVisible(last)) return last;
  for (Win32Form* form : Forms())
    if (form->OnScreen()) return form->Frame();
  return nullptr;
}

}  // namespace

const wchar_t* const kApplicationClass = L"Varnick.Application";

namespace {

HWND applicationWindow = nullptr;

std::wstring& ApplicationTitle() {
  static auto* const title = new std::wstring;
  return *title;
}

}  // namespace

// Made as the first form's frame is, which it owns.
HWND ApplicationWindow() {
  if (!applicationWindow) {
    RegisterTopLevelClasses();
    applicationWindow = CreateWindowExW(0, kApplicationClass, ApplicationTitle().c_str(),
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                                        0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    GiveProgramIcon(applicationWindow);
  }
  return applicationWindow;
}

HWND ApplicationWindowIfMade() { return applicationWindow; }

void SetApplicationTitle(const std::wstring& title) {
  ApplicationTitle() = title;
  if (applicationWindow) SetWindowTextW(applicationWindow, title.c_str());
}

void UpdateTaskbarButton() {
  bool shown = false;
  for (Win32Form* form : Forms()) shown = shown || form->OnScreen();
  if (!shown && !applicationWindow) return;
  const HWND application = ApplicationWindow();
  if (shown != (IsWindowVisible(application) != FALSE)) ShowWindow(application, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Activated from its button or by Alt+Tab: the form goes on.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) PostMessageW(window, kPassActivation, 0, 0);
      return 0;
    case WM_SIZE:
      // Restored while active (its button clicked while it was minimised):
      // the forms are back, and the activation goes on to them too.
      if (wParam == SIZE_RESTORED) PostMessageW(window, kPassActivation, 0, 0);
      break;
    case kPassActivation:
      if (GetActiveWindow() == window) {
        if (const HWND form = FormToActivate(); form && !IsIconic(form)) SetActiveWindow(form);
      }
      return 0;
    case WM_CLOSE:
      // "Close window" on the button closes the form, unless a dialog of it
      // is open: then the dialog comes forward instead.
      if (const HWND form = FormToActivate()) {
        if (Win32Form::Of(form) && IsWindowEnabled(form)) {
          PostMessageW(form, WM_CLOSE, 0, 0);
        } else {
          SetActiveWindow(form);
        }
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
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
