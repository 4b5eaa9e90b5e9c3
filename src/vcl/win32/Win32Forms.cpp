// The Win32 peers of windows, menus, the timer and the application, the modal
// dialogs, the widget set that makes them, and the window classes of ours.
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl::win32 {

std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink);
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink);
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink);
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink);
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink);
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox();
std::unique_ptr<peers::ImagePeer> MakeImage();
void PaintImage(HWND window, HDC dc);

const wchar_t* const kFormClass = L"Varnick.Form";
const wchar_t* const kPanelClass = L"Varnick.Panel";
const wchar_t* const kImageClass = L"Varnick.Image";
const wchar_t* const kLastFocusProperty = L"Varnick.LastFocus";

namespace {

peers::ApplicationSink* applicationSink = nullptr;
HICON programIcon = nullptr;

class Win32Form;
class Win32MenuItem;
std::set<Win32Form*>& Forms() {
  static std::set<Win32Form*> forms;
  return forms;
}
// Menu items by command id, and by the menu they open.
std::map<UINT, Win32MenuItem*>& ItemsById() {
  static std::map<UINT, Win32MenuItem*> items;
  return items;
}
std::map<HMENU, Win32MenuItem*>& ItemsByMenu() {
  static std::map<HMENU, Win32MenuItem*> items;
  return items;
}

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

// ---------------------------------------------------------------------------
// Menus

class Win32MainMenu : public peers::MainMenuPeer {
 public:
  Win32MainMenu() : bar(CreateMenu()) {}
  ~Win32MainMenu() override;
  void Add(peers::MenuItemPeer& item) override;
  void Remove(peers::MenuItemPeer& item) override;
  // The window whose bar this is, to redraw after a change.
  HWND shownIn = nullptr;
  const HMENU bar;
};

class Win32MenuItem : public peers::MenuItemPeer {
 public:
  explicit Win32MenuItem(peers::MenuItemSink& sink) : sink_(sink) {
    static UINT next = 1000;  // above IDOK and friends, which the dialog manager sends
    id = next++;
    ItemsById()[id] = this;
  }
  ~Win32MenuItem() override {
    if (container_) RemoveMenu(container_, id, MF_BYCOMMAND);
    ItemsById().erase(id);
    if (menu_) {
      ItemsByMenu().erase(menu_);
      DestroyMenu(menu_);
    }
  }
  void SetCaption(const std::string& caption) override {
    caption_ = Wide(caption);
    if (!container_) return;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = caption_.data();
    SetMenuItemInfoW(container_, id, FALSE, &info);
    Redraw();
  }
  void Add(peers::MenuItemPeer& peer) override {
    if (!menu_) {
      menu_ = CreatePopupMenu();
      ItemsByMenu()[menu_] = this;
      if (container_) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_SUBMENU;
        info.hSubMenu = menu_;
        SetMenuItemInfoW(container_, id, FALSE, &info);
      }
    }
    static_cast<Win32MenuItem&>(peer).InsertInto(menu_, nullptr);
  }
  void Remove(peers::MenuItemPeer& peer) override { static_cast<Win32MenuItem&>(peer).TakeOut(); }

  void InsertInto(HMENU container, Win32MainMenu* bar) {
    TakeOut();
    container_ = container;
    bar_ = bar;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | (menu_ ? MIIM_SUBMENU : 0);
    info.fType = MFT_STRING;
    info.wID = id;
    info.dwTypeData = caption_.data();
    info.hSubMenu = menu_;
    InsertMenuItemW(container_, static_cast<UINT>(GetMenuItemCount(container_)), TRUE, &info);
    Redraw();
  }
  void TakeOut() {
    if (!container_) return;
    RemoveMenu(container_, id, MF_BYCOMMAND);  // keeps the item's own menu
    Redraw();
    container_ = nullptr;
    bar_ = nullptr;
  }
  void Chosen() { sink_.UserChose(); }
  HMENU SubMenu() const { return menu_; }
  // The bar this item is in goes away.
  void ForgetBar(const Win32MainMenu* bar) {
    if (bar_ != bar) return;
    bar_ = nullptr;
    container_ = nullptr;
  }

  UINT id = 0;

 private:
  void Redraw() {
    if (bar_ && bar_->shownIn) DrawMenuBar(bar_->shownIn);
  }
  peers::MenuItemSink& sink_;
  std::wstring caption_;
  HMENU container_ = nullptr;
  Win32MainMenu* bar_ = nullptr;
  HMENU menu_ = nullptr;
};

Win32MainMenu::~Win32MainMenu() {
  // Items still in the bar keep their own menus; the bar goes alone.
  while (GetMenuItemCount(bar) > 0) RemoveMenu(bar, 0, MF_BYPOSITION);
  for (auto& entry : ItemsById()) entry.second->ForgetBar(this);
  if (shownIn) ::SetMenu(shownIn, nullptr);
  DestroyMenu(bar);
}

void Win32MainMenu::Add(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).InsertInto(bar, this); }
void Win32MainMenu::Remove(peers::MenuItemPeer& item) { static_cast<Win32MenuItem&>(item).TakeOut(); }

// ---------------------------------------------------------------------------
// Window

class Win32Form : public Win32Control, public peers::FormPeer {
 public:
  explicit Win32Form(peers::FormSink& sink) : Win32Control(kPanelClass, 0), sink(sink) {
    // A top-level window of its own class in place of the child window the
    // base made: the controls go straight into its client area.
    frame_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, L"", Style(), CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(frame_, L"Varnick.Form", this);
    if (programIcon) {
      SendMessageW(frame_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(programIcon));
      SendMessageW(frame_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(programIcon));
    }
    Forms().insert(this);
  }
  ~Win32Form() override {
    Forms().erase(this);
    if (menu_) menu_->shownIn = nullptr;
    ::SetMenu(frame_, nullptr);
    RemovePropW(frame_, L"Varnick.Form");
    RemovePropW(frame_, kLastFocusProperty);
    DestroyWindow(frame_);
  }

  static Win32Form* Of(HWND window) { return static_cast<Win32Form*>(GetPropW(window, L"Varnick.Form")); }

  // The window went to a monitor of another DPI: it is laid out again at
  // that DPI, from the place the system suggests. The program declares
  // itself aware of each monitor's DPI, so the system scales nothing itself.
  void DpiChanged(int dpi, const RECT& suggested) {
    UseDpi(dpi);
    SetWindowPos(frame_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Rescale();
    SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    ApplySize();
    if (IsWindowVisible(frame_) && !IsIconic(frame_)) FitClientArea();
    InvalidateRect(frame_, nullptr, TRUE);
  }

  HWND Frame() const { return frame_; }
  HWND ClientArea() const override { return frame_; }

  void SetParent(peers::ControlPeer*) override {}
  void SetBounds(const peers::Rect& bounds) override {
    SetWindowPos(frame_, nullptr, Scale(bounds.left), Scale(bounds.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetEnabled(bool enabled) override { EnableWindow(frame_, enabled); }
  void SetVisible(bool visible) override {
    const bool shown = IsWindowVisible(frame_);
    if (visible && !shown) {
      sink.AboutToShow();
      ShowWindow(frame_, SW_SHOW);
      UpdateWindow(frame_);
    } else if (!visible && shown) {
      ShowWindow(frame_, SW_HIDE);
    }
  }
  void SetFont(const peers::FontSpec& font) override {
    Win32Control::SetFont(font);
    SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  void SetFocus(bool) override { ::SetFocus(frame_); }

  void SetCaption(const std::string& caption) override { SetWindowTextW(frame_, Wide(caption).c_str()); }
  void SetClientSize(peers::Size size) override {
    size_ = size;
    ApplySize();
  }
  void SetFrame(const peers::WindowFrame& frame) override {
    frame_style_ = frame;
    SetWindowLongPtrW(frame_, GWL_STYLE, static_cast<LONG_PTR>(Style() | (GetWindowLongPtrW(frame_, GWL_STYLE) & WS_VISIBLE)));
    // Not activated here: a window activated while it is still empty and
    // hidden gives its focus to no control when it is shown.
    SetWindowPos(frame_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplySize();
  }
  void SetColor(peers::WindowColor color) override {
    background = GetSysColorBrush(color == peers::WindowColor::Window ? COLOR_WINDOW : COLOR_BTNFACE);
    InvalidateRect(frame_, nullptr, TRUE);
  }
  void CentreOnScreen() override {
    RECT outer{};
    GetWindowRect(frame_, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(frame_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetMenu(peers::MainMenuPeer* menu) override {
    if (menu_) menu_->shownIn = nullptr;
    menu_ = static_cast<Win32MainMenu*>(menu);
    if (menu_) menu_->shownIn = frame_;
    ::SetMenu(frame_, menu_ ? menu_->bar : nullptr);
    ApplySize();
  }
  void SetTabChain(const std::vector<peers::ControlPeer*>& chain) override {
    // The dialog manager visits the controls of a parent in their z-order,
    // and the controls inside a container (the group box) where the
    // container stands among its siblings: each control, and each container
    // when the chain first enters it, goes right behind the one before it.
    // So the chain's first control is also the dialog manager's first, the
    // one that takes the focus when the window first becomes active.
    std::map<HWND, HWND> lastOfParent;
    std::set<HWND> placed;
    for (peers::ControlPeer* peer : chain) {
      auto* control = dynamic_cast<Win32Control*>(peer);
      if (!control) continue;
      std::vector<HWND> path;  // the control, then its containers up to the form
      for (HWND node = control->Window(); node && node != frame_; node = GetParent(node)) path.push_back(node);
      for (auto node = path.rbegin(); node != path.rend(); ++node) {
        if (!placed.insert(*node).second) continue;
        const HWND parent = GetParent(*node);
        auto found = lastOfParent.find(parent);
        SetWindowPos(*node, found == lastOfParent.end() ? HWND_TOP : found->second, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        lastOfParent[parent] = *node;
      }
    }
  }
  // Gives the focus back to the control that had it last, or, the first
  // time, to the first control of the Tab chain, as a dialog does.
  void FocusOnActivation() {
    const auto usable = [&](HWND control) {
      return control && IsWindow(control) && IsChild(frame_, control) && IsWindowVisible(control) &&
             IsWindowEnabled(control);
    };
    HWND target = static_cast<HWND>(GetPropW(frame_, kLastFocusProperty));
    if (!usable(target)) target = GetNextDlgTabItem(frame_, nullptr, FALSE);
    ::SetFocus(usable(target) ? target : frame_);
  }
  void Activate(bool raise) override {
    if (raise) SetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(frame_);
    SetActiveWindow(frame_);
  }
  void Close() override { SendMessageW(frame_, WM_CLOSE, 0, 0); }

  peers::FormSink& sink;
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);

 private:
  DWORD Style() const {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (!frame_style_.fixedSize) style |= WS_THICKFRAME;
    if (frame_style_.systemMenu) {
      style |= WS_SYSMENU;
      if (frame_style_.minimizeButton) style |= WS_MINIMIZEBOX;
      if (frame_style_.maximizeButton && !frame_style_.fixedSize) style |= WS_MAXIMIZEBOX;
    }
    return style;
  }
  void ApplySize() {
    RECT rect{0, 0, Scale(size_.width), Scale(size_.height)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_EXSTYLE));
    AdjustWindowRectEx(&rect, style, menu_ != nullptr, exStyle);
    SetWindowPos(frame_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line takes client height: ask
    // again with the bar as it is now.
    RECT client{};
    GetClientRect(frame_, &client);
    const int missing = Scale(size_.height) - (client.bottom - client.top);
    if (menu_ && missing > 0) {
      RECT outer{};
      GetWindowRect(frame_, &outer);
      SetWindowPos(frame_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + missing,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  // Makes the client area exactly its size by measuring it: the frame's
  // caption, borders and menu bar at another monitor's DPI than the
  // system's are not what AdjustWindowRectEx reckons with. Only for a window
  // on the screen, whose menu bar is laid out already.
  void FitClientArea() {
    RECT client{};
    GetClientRect(frame_, &client);
    const int missingWidth = Scale(size_.width) - (client.right - client.left);
    const int missingHeight = Scale(size_.height) - (client.bottom - client.top);
    if (missingWidth == 0 && missingHeight == 0) return;
    RECT outer{};
    GetWindowRect(frame_, &outer);
    SetWindowPos(frame_, nullptr, 0, 0, outer.right - outer.left + missingWidth,
                 outer.bottom - outer.top + missingHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND frame_ = nullptr;
  Win32MainMenu* menu_ = nullptr;
  peers::Size size_;
  peers::WindowFrame frame_style_;
};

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

// ---------------------------------------------------------------------------
// Timer

// One hidden window receives the WM_TIMER of every timer and the calls
// posted to the loop. Both arrive through the message loop, so also inside
// the loops of modal dialogs.
HWND LoopWindow();

// A call posted to the loop: its lParam owns the call.
constexpr UINT kPostedCall = WM_APP;

class Win32Timer : public peers::TimerPeer {
 public:
  explicit Win32Timer(peers::TimerSink& sink) : sink_(sink) {}
  ~Win32Timer() override { Stop(); }
  bool Start(unsigned milliseconds) override {
    Stop();
    running_ = SetTimer(LoopWindow(), reinterpret_cast<UINT_PTR>(this), std::max(milliseconds, 1u), nullptr) != 0;
    if (running_) Live().insert(this);
    return running_;
  }
  void Stop() override {
    if (running_) KillTimer(LoopWindow(), reinterpret_cast<UINT_PTR>(this));
    running_ = false;
    Live().erase(this);
  }
  static std::set<Win32Timer*>& Live() {
    static std::set<Win32Timer*> live;
    return live;
  }
  void Tick() { sink_.Tick(); }

 private:
  peers::TimerSink& sink_;
  bool running_ = false;
};

LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* timer = reinterpret_cast<Win32Timer*>(wParam);
    // A timer stopped after its tick was queued is gone from the set.
    if (Win32Timer::Live().count(timer)) Guarded([&] { timer->Tick(); });
    return 0;
  }
  if (message == kPostedCall) {
    const std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    Guarded(*call);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND LoopWindow() {
  static HWND window = [] {
    RegisterClasses();
    return CreateWindowExW(0, L"Varnick.Loop", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  return window;
}

// ---------------------------------------------------------------------------
// Application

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
  void SetTitle(const std::string&) override {
    // A Windows program is named by its windows' captions and its file's
    // version resource; nothing else shows a title.
  }
  bool SetIcon(const peers::IndexedImage& image) override {
    const HICON icon = IconFromImage(image);
    if (!icon) return false;
    for (Win32Form* form : Forms()) {
      SendMessageW(form->Frame(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
      SendMessageW(form->Frame(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    // No window shows the one before any more.
    if (programIcon) DestroyIcon(programIcon);
    programIcon = icon;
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
  void Post(std::function<void()> call) override {
    auto owned = std::make_unique<std::function<void()>>(std::move(call));
    if (PostMessageW(LoopWindow(), kPostedCall, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
  }
  void ProcessMessages() override { PumpWaitingMessages(); }
};

// ---------------------------------------------------------------------------
// Dialogs

// A hidden window would hide the dialog it owns with it.
HWND DialogOwner(peers::FormPeer* owner) {
  if (auto* form = dynamic_cast<Win32Form*>(owner))
    if (IsWindowVisible(form->Frame())) return form->Frame();
  return GetActiveWindow();
}

struct FileDialogContext {
  peers::FileDialogSink* sink;
  std::wstring title;
};

// Asks the control about the path the user accepts; a refusal is shown over
// the dialog, which stays open.
UINT_PTR CALLBACK FileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return 0;
  }
  if (message != WM_NOTIFY) return 0;
  const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (notify->hdr.code != CDN_FILEOK) return 0;
  const auto* context = reinterpret_cast<const FileDialogContext*>(notify->lpOFN->lCustData);
  std::optional<std::string> warning;
  Guarded([&] { warning = context->sink->CheckChoice(Narrow(notify->lpOFN->lpstrFile)); });
  if (!warning) return 0;
  // The box carries the dialog's title: the one given, else the system's
  // own that the dialog shows ("Open", "Save As").
  std::wstring caption = context->title;
  if (caption.empty()) {
    std::wstring shown(256, L'\0');
    shown.resize(static_cast<std::size_t>(GetWindowTextW(GetParent(dialog), shown.data(), static_cast<int>(shown.size()))));
    caption = shown;
  }
  MessageBoxW(GetParent(dialog), Wide(*warning).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
  return 1;
}

}  // namespace

std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup,
                                                     peers::FileDialogSink& sink) {
  // The filters as "description\0pattern\0...\0\0"; several patterns of one
  // filter are separated by ';' as the system expects.
  std::wstring filters;
  for (const peers::FileFilter& filter : setup.filters) {
    filters += Wide(filter.description);
    filters += L'\0';
    std::string patterns;
    for (const std::string& pattern : filter.patterns) patterns += (patterns.empty() ? "" : ";") + pattern;
    filters += Wide(patterns.empty() ? filter.pattern : patterns);
    filters += L'\0';
  }
  filters += L'\0';

  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring proposed = Wide(setup.fileName);
  std::copy_n(proposed.begin(), std::min(proposed.size(), file.size() - 1), file.begin());
  const std::wstring folder = Wide(setup.folder);
  std::wstring suffix = Wide(setup.defaultSuffix);
  if (!suffix.empty() && suffix.front() == L'.') suffix.erase(0, 1);

  FileDialogContext context{&sink, Wide(setup.title)};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = DialogOwner(setup.owner);
  dialog.lpstrFilter = setup.filters.empty() ? nullptr : filters.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(setup.filterIndex + 1);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = context.title.empty() ? nullptr : context.title.c_str();
  dialog.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
  dialog.lCustData = reinterpret_cast<LPARAM>(&context);
  dialog.lpfnHook = FileDialogHook;
  // The working folder stays where it was: a later relative path must not
  // change meaning because a dialog was used.
  // Whether a typed path's folder must exist is the dialog component's
  // rule, asked through the hook (CDN_FILEOK): the system's own check would
  // refuse such a path even where the component takes it as typed. A file
  // that must exist needs its folder too, which Windows implies and Wine
  // wants said.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (setup.fileMustExist) dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (setup.confirmOverwrite) dialog.Flags |= OFN_OVERWRITEPROMPT;
  if (setup.sizable) dialog.Flags |= OFN_ENABLESIZING;

  const BOOL accepted = setup.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!accepted) return std::nullopt;
  return peers::FileDialogChoice{Narrow(file.data()), static_cast<int>(dialog.nFilterIndex) - 1};
}

namespace {

// While a question box is open: Esc answers No. The system's Yes/No box has
// no Cancel button, so it ignores Esc (Windows) or reports it like the close
// button (Wine), where the question wants its No.
LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wParam, LPARAM lParam) {
  auto* message = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && message && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    const HWND box = GetAncestor(message->hwnd, GA_ROOT);
    if (const HWND no = box ? GetDlgItem(box, IDNO) : nullptr) {
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon, bool yesNo) {
  UINT style = MB_TASKMODAL | MB_SETFOREGROUND | (yesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK);
  switch (icon) {
    case peers::BoxIcon::Error: style |= MB_ICONERROR; break;
    case peers::BoxIcon::Warning: style |= MB_ICONWARNING; break;
    case peers::BoxIcon::Question: style |= MB_ICONQUESTION; break;
    case peers::BoxIcon::Information: style |= MB_ICONINFORMATION; break;
    case peers::BoxIcon::None: break;
  }
  // No owner: the box is centred on the screen and blocks the program's
  // windows (task-modal).
  const HHOOK escape =
      yesNo ? SetWindowsHookExW(WH_MSGFILTER, EscapeAnswersNo, nullptr, GetCurrentThreadId()) : nullptr;
  const int answer = MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), style);
  if (escape) UnhookWindowsHookEx(escape);
  if (!yesNo) return peers::BoxAnswer::Ok;
  return answer == IDNO ? peers::BoxAnswer::No : peers::BoxAnswer::Yes;
}

HBRUSH BackgroundOf(HWND window) {
  for (HWND up = window; up; up = GetParent(up))
    if (Win32Form* form = Win32Form::Of(up)) return form->background;
  return GetSysColorBrush(COLOR_BTNFACE);
}

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    auto add = [&](const wchar_t* name, WNDPROC proc, UINT style) {
      WNDCLASSEXW info{};
      info.cbSize = sizeof info;
      info.style = style;
      info.lpfnWndProc = proc;
      info.hInstance = instance;
      info.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
      info.lpszClassName = name;
      RegisterClassExW(&info);
    };
    add(kFormClass, FormProc, CS_DBLCLKS);
    add(kPanelClass, PanelProc, 0);
    add(kImageClass, ImageProc, 0);
    add(L"Varnick.Loop", LoopProc, 0);
    return true;
  }();
  (void)registered;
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

HWND WindowOf(const TControl& control) {
  if (const auto* form = dynamic_cast<const Win32Form*>(control.Peer())) return form->Frame();
  const auto* peer = dynamic_cast<const Win32Control*>(control.Peer());
  return peer ? peer->Window() : nullptr;
}

HMENU MenuOf(const TMainMenu& menu) {
  const auto* peer = dynamic_cast<const Win32MainMenu*>(menu.Peer());
  return peer ? peer->bar : nullptr;
}

UINT CommandOf(const TMenuItem& item) {
  const auto* peer = dynamic_cast<const Win32MenuItem*>(item.Peer());
  return peer ? peer->id : 0;
}

HMENU SubMenuOf(const TMenuItem& item) {
  const auto* peer = dynamic_cast<const Win32MenuItem*>(item.Peer());
  return peer ? peer->SubMenu() : nullptr;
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
    return std::make_unique<Win32Timer>(sink);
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
vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() {
  static vcl::win32::Win32WidgetSet widgetSet;
  return widgetSet;
}
