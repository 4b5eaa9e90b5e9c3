// The Win32 application: its message loop and the keys it handles before
// the windows see them, the hidden window that takes timers and posted
// calls, the window that carries the program's button on the taskbar, its
// icon, and the window classes of ours.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cwctype>
#include <vector>

#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32Forms.h"

namespace vcl::win32 {

const wchar_t* const kFormClass = L"Varnick.Form";
const wchar_t* const kPanelClass = L"Varnick.Panel";
const wchar_t* const kImageClass = L"Varnick.Image";
const wchar_t* const kLastFocusProperty = L"Varnick.LastFocus";

namespace {

peers::ApplicationSink* applicationSink = nullptr;

}  // namespace

void Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    if (applicationSink) {
      try {
        applicationSink->HandleException();
        return;
      } catch (...) {
      }
    }
    std::fputs("varnick: a failure escaped the event handling\n", stderr);
  }
}

namespace {

// An icon of the picture: its colours opaque, every pixel shown.
HICON IconFromImage(const peers::IndexedImage& image) {
  constexpr int side = peers::IndexedImage::kSide;
  BITMAPINFO info{};
  info.bmiHeader = PictureHeader(32);
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* pixels = static_cast<std::uint32_t*>(bits);  // 0xAARRGGBB, as a 32-bit DIB holds them
  for (std::size_t i = 0; i < image.pixels.size(); ++i) pixels[i] = 0xFF000000u | image.colors[image.pixels[i]];
  const std::vector<std::uint8_t> opaque(side * side / 8, 0);
  const HBITMAP mask = CreateBitmap(side, side, 1, 1, opaque.data());
  ICONINFO parts{TRUE, 0, 0, mask, color};
  const HICON icon = mask ? CreateIconIndirect(&parts) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

class Win32Application : public peers::ApplicationPeer {
 public:
  explicit Win32Application(peers::ApplicationSink& sink) {
    applicationSink = &sink;
    RegisterClasses();
  }
  ~Win32Application() override { applicationSink = nullptr; }
  void SetTitle(const std::string& title) override { SetApplicationTitle(DisplayWide(title)); }
  bool SetIcon(const peers::IndexedImage& image) override {
    const HICON icon = IconFromImage(image);
    if (!icon) return false;
    const HICON before = ProgramIcon();
    ProgramIcon() = icon;
    if (const HWND application = ApplicationWindowIfMade()) ShowIcon(application, icon);
    for (Win32Form* form : Forms())
      if (const HWND frame = form->FrameIfMade()) ShowIcon(frame, icon);
    // No window shows the one before any more. The window classes may hold
    // it still, for windows made later, which are handed the new one.
    if (before && before != ClassIcon()) DestroyIcon(before);
    return true;
  }
  void Run() override {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void Terminate() override { PostQuitMessage(0); }
  void Post(std::function<void()> call) override { PostToLoop(std::move(call)); }
  void ProcessMessages() override { PumpWaitingMessages(); }
};

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HICON icon = nullptr) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  info.style = style;
  info.lpfnWndProc = proc;
  info.hInstance = GetModuleHandleW(nullptr);
  info.hIcon = icon;
  info.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  info.lpszClassName = name;
  RegisterClassExW(&info);
}

// The icon the classes of the top-level windows were registered with.
HICON classIcon = nullptr;

}  // namespace

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(kPanelClass, PanelProc, 0);
    RegisterWindowClass(kImageClass, ImageProc, 0);
    RegisterWindowClass(L"Varnick.Loop", LoopProc, 0);
    return true;
  }();
  (void)registered;
}

// A window takes its class's icon as it is made, where an icon handed to it
// afterwards is converted and sent on again (under Wine, dozens of round
// trips to wineserver a window). So the classes of the top-level windows
// wait for the first window of theirs, by when the program has its icon.
void RegisterTopLevelClasses() {
  static const bool registered = [] {
    RegisterClasses();
    classIcon = ProgramIcon();
    RegisterWindowClass(kFormClass, FormProc, CS_DBLCLKS, classIcon);
    RegisterWindowClass(kApplicationClass, ApplicationProc, 0, classIcon);
    return true;
  }();
  (void)registered;
}

HICON ClassIcon() { return classIcon; }

void GiveProgramIcon(HWND window) {
  const HICON icon = ProgramIcon();
  if (icon && icon != classIcon) ShowIcon(window, icon);
}

// ---------------------------------------------------------------------------
// Keys

namespace {

// The control of `root` (a form) whose access key is `key`, searched in the
// order of the windows; only controls on the screen take their keys.
Win32Control* ControlWithAccessKey(HWND parent, wchar_t key) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (Win32Control* control = Win32Control::Of(child)) {
      if (control->AccessKey() == key) return control;
    }
    if (Win32Control* inner = ControlWithAccessKey(child, key)) return inner;
  }
  return nullptr;
}

}  // namespace

bool PreTranslate(MSG& message) {
  const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  Win32Form* form = root ? Win32Form::Of(root) : nullptr;
  if (!form) return false;
  if (message.message == WM_SYSCHAR) {
    // Alt+letter: the control whose caption marks the letter; any other
    // letter goes on to the menu bar.
    const auto key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(message.wParam)));
    if (Win32Control* control = ControlWithAccessKey(root, key)) {
      Guarded([&] { control->AccessKeyPressed(); });
      return true;
    }
    return false;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    if (Win32Control* focused = Win32Control::Of(GetFocus())) {
      const bool modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
      const bool repeat = (message.lParam & (1 << 30)) != 0;
      bool used = false;
      Guarded([&] { used = focused->EnterPressed(modified, repeat); });
      if (used) return true;
    }
  }
  // Tab and Shift+Tab between the controls, and the arrow keys of a
  // group, as in a dialog.
  return IsDialogMessageW(root, &message) != FALSE;
}

bool PumpWaitingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The loop's window

// One hidden window carries every timer and receives the calls posted to
// the loop. Both arrive through the message loop, so also inside the loops
// of modal dialogs.
HWND LoopWindow() {
  static HWND window = [] {
    RegisterClasses();
    return CreateWindowExW(0, L"Varnick.Loop", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  return window;
}

namespace {

// A call posted to the loop: its lParam owns the call.
constexpr UINT kPostedCall = WM_APP;

}  // namespace

LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPostedCall) {
    const std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    Guarded(*call);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void PostToLoop(std::function<void()> call) {
  auto owned = std::make_unique<std::function<void()>>(std::move(call));
  if (PostMessageW(LoopWindow(), kPostedCall, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

// ---------------------------------------------------------------------------
// The application's window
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


std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink) {
  return std::make_unique<Win32Application>(sink);
}

}  // namespace vcl::win32
