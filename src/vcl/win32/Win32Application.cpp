// The Win32 application: its message loop and the keys it handles before
// the windows see them, its icon, the window classes of ours, and the
// widget set that makes every peer.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cwctype>
#include <vector>

#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32Forms.h"
#include "vcl/win32/Win32WidgetSet.h"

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
  void SetTitle(const std::string& title) override { SetApplicationTitle(Wide(title)); }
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

namespace {

class Win32WidgetSet : public peers::WidgetSet {
 public:
  std::unique_ptr<peers::ApplicationPeer> CreateApplication(peers::ApplicationSink& sink) override {
    return std::make_unique<Win32Application>(sink);
  }
  std::unique_ptr<peers::FormPeer> CreateForm(peers::FormSink& sink) override {
    return std::make_unique<Win32Form>(sink);
  }
  std::unique_ptr<peers::ButtonPeer> CreateButton(peers::ButtonSink& sink) override { return MakeButton(sink); }
  std::unique_ptr<peers::CheckBoxPeer> CreateCheckBox(peers::CheckBoxSink& sink) override {
    return MakeCheckBox(sink);
  }
  std::unique_ptr<peers::EditPeer> CreateEdit(peers::EditSink& sink) override { return MakeEdit(sink); }
  std::unique_ptr<peers::TrackBarPeer> CreateTrackBar(peers::TrackBarSink& sink) override {
    return MakeTrackBar(sink);
  }
  std::unique_ptr<peers::LabelPeer> CreateLabel(peers::LabelSink& sink) override { return MakeLabel(sink); }
  std::unique_ptr<peers::GroupBoxPeer> CreateGroupBox() override { return MakeGroupBox(); }
  std::unique_ptr<peers::ImagePeer> CreateImage() override { return MakeImage(); }
  std::unique_ptr<peers::MainMenuPeer> CreateMainMenu() override { return std::make_unique<Win32MainMenu>(); }
  std::unique_ptr<peers::MenuItemPeer> CreateMenuItem(peers::MenuItemSink& sink) override {
    return std::make_unique<Win32MenuItem>(sink);
  }
  std::unique_ptr<peers::TimerPeer> CreateTimer(peers::TimerSink& sink) override {
    return MakeTimer(sink);
  }
  std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                       peers::FileDialogSink& sink) override {
    return win32::RunFileDialog(setup, sink);
  }
  peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon,
                                 bool yesNo) override {
    return win32::RunMessageBox(text, caption, icon, yesNo);
  }
};


}  // namespace

}  // namespace vcl::win32

// The Win32 widget set is the one of every program that links this library.
// Never destroyed, as its registries: a component made at the program's end
// (by a static object as it goes) still gets its peer from it.
vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() {
  static auto* const widgetSet = new vcl::win32::Win32WidgetSet;
  return *widgetSet;
}
