// The Win32 peer of the window, as the other parts of the widget set see it,
// and the application's windows that the forms belong to.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vcl/win32/Win32Control.h"
#include "vcl/win32/Win32Menus.h"

namespace vcl::win32 {

class Win32Form;

// The forms that exist, and the program's icon that each of them shows
// (null until the application has one).
std::set<Win32Form*>& Forms();
HICON& ProgramIcon();
// Gives a top-level window the icon, for its title bar and its button.
void ShowIcon(HWND window, HICON icon);
// Registers the classes of the forms and of the application's window (once,
// as the first of them is made), with the program's icon of that moment,
// which the windows of the classes take as they are made.
void RegisterTopLevelClasses();
HICON ClassIcon();
// Gives a new top-level window the program's icon, unless its class did.
void GiveProgramIcon(HWND window);

// The application's window. It is never seen (it has no size), and it only
// carries the program's button on the taskbar, named with the application's
// title. The forms are owned by it, so a form's caption (which names the
// version) stays off the taskbar; minimising a form minimises it, which hides
// its forms, and the button brings them back.
HWND ApplicationWindow();
HWND ApplicationWindowIfMade();  // null until a form needs it
void SetApplicationTitle(const std::wstring& title);
// The button is on the taskbar while a form is on the screen.
void UpdateTaskbarButton();
LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern const wchar_t* const kApplicationClass;

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Form : public Win32Control, public peers::FormPeer {
 public:
  // The frame window is made when something first needs it: by then the
  // window's description has usually set its caption, border, buttons, menu
  // and client size, and the frame is made as it is to be rather than made
  // plain and then changed, each change a round trip (under Wine dozens).
  explicit Win32Form(peers::FormSink& sink) : Win32Control(kPanelClass, 0), sink(sink) { Forms().insert(this); }
  ~Win32Form() override {
    Forms().erase(this);
    if (menu_) menu_->shownIn = nullptr;
    if (!frameWindow_) return;
    ShowWindow(frameWindow_, SW_HIDE);
    UpdateTaskbarButton();
    ::SetMenu(frameWindow_, nullptr);
    SetWindowLongPtrW(frameWindow_, GWLP_USERDATA, 0);
    RemovePropW(frameWindow_, kLastFocusProperty);
    DestroyWindow(frameWindow_);
  }

  // The form of a frame window (null for any other window): a frame holds
  // its form in its user data, found without asking the window server.
  static Win32Form* Of(HWND window) {
    if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&FormProc)) return nullptr;
    return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }

  // The window went to a monitor of another DPI: it is laid out again at
  // that DPI, from the place the system suggests. The program declares
  // itself aware of each monitor's DPI, so the system scales nothing itself.
  void DpiChanged(int dpi, const RECT& suggested) {
    UseDpi(dpi);
    SetWindowPos(frameWindow_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Rescale();
    SendMessageW(frameWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    frameWaiting_ = true;
    Settle();
    if (IsWindowVisible(frameWindow_) && !IsIconic(frameWindow_)) FitClientArea();
    InvalidateRect(frameWindow_, nullptr, TRUE);
  }

  // The frame window, made now if it is not yet.
  HWND Frame() const {
    if (!frameWindow_) MakeFrame();
    return frameWindow_;
  }
  // The frame window, or null while it is not made.
  HWND FrameIfMade() const { return frameWindow_; }
  HWND ClientArea() const override { return Frame(); }
  bool OnScreen() const override { return frameWindow_ && IsWindowVisible(frameWindow_); }

  void SetParent(peers::ControlPeer*) override {}
  void SetBounds(const peers::Rect& bounds) override {
    place_ = POINT{bounds.left, bounds.top};
    if (frameWindow_) {
      SetWindowPos(frameWindow_, nullptr, Scale(bounds.left), Scale(bounds.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    if (frameWindow_) EnableWindow(frameWindow_, enabled);
  }
  void SetVisible(bool visible) override {
    const bool shown = OnScreen();
    if (visible && !shown) {
      Frame();
      Settle();
      for (Win32Control* child : Children()) child->TellFormShowing();
      sink.AboutToShow();
      ShowWindow(frameWindow_, SW_SHOW);
      UpdateWindow(frameWindow_);
      UpdateTaskbarButton();
    } else if (!visible && shown) {
      ShowWindow(frameWindow_, SW_HIDE);
      UpdateTaskbarButton();
    }
  }
  void SetFont(const peers::FontSpec& font) override {
    Win32Control::SetFont(font);
    if (frameWindow_) SendMessageW(frameWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  void SetFocus(bool) override { ::SetFocus(Frame()); }

  void SetCaption(const std::string& caption) override {
    caption_ = DisplayWide(caption);
    if (frameWindow_) SetWindowTextW(frameWindow_, caption_.c_str());
  }
  void SetClientSize(peers::Size size) override {
    size_ = size;
    FrameChanged(false);
  }
  void SetFrame(const peers::WindowFrame& frame) override {
    frame_ = frame;
    FrameChanged(true);
  }
  void SetColor(peers::WindowColor color) override {
    background = GetSysColorBrush(color == peers::WindowColor::Window ? COLOR_WINDOW : COLOR_BTNFACE);
    if (frameWindow_) InvalidateRect(frameWindow_, nullptr, TRUE);
  }
  void CentreOnScreen() override {
    Frame();
    Settle();
    RECT outer{};
    GetWindowRect(frameWindow_, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(frameWindow_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetMenu(peers::MainMenuPeer* menu) override {
    if (menu_) menu_->shownIn = nullptr;
    menu_ = static_cast<Win32MainMenu*>(menu);
    if (menu_) menu_->shownIn = frameWindow_;
    menuChanged_ = frameWindow_ != nullptr;
    FrameChanged(false);
  }
  void SetTabChain(const std::vector<peers::ControlPeer*>& chain) override {
    const HWND frame = Frame();
    // The dialog manager visits the controls of a parent in their z-order,
    // and the controls inside a container (the group box) where the
    // container stands among its siblings: each control, and each container
    // when the chain first enters it, goes right behind the one before it.
    // So the chain's first control is also the dialog manager's first, the
    // one that takes the focus when the window first becomes active.
    // The windows of the chain's controls are made here, if not yet, in the
    // chain's order: each goes below those made before it, so that a new
    // window already stands where the chain puts it.
    std::set<HWND> existing;  // the windows of the chain's controls and containers made before
    for (peers::ControlPeer* peer : chain) {
      for (auto* control = dynamic_cast<Win32Control*>(peer); control && control != this; control = control->Parent())
        if (control->Made()) existing.insert(control->Window());
    }
    std::vector<std::vector<HWND>> paths;  // each control, then its containers up to the form
    std::set<HWND> inChain;
    for (peers::ControlPeer* peer : chain) {
      auto* control = dynamic_cast<Win32Control*>(peer);
      if (!control) continue;
      std::vector<HWND>& path = paths.emplace_back();
      for (HWND node = control->Window(); node && node != frame; node = GetParent(node)) {
        path.push_back(node);
        inChain.insert(node);
      }
    }
    std::map<HWND, HWND> lastOfParent;
    std::set<HWND> placed;
    for (const std::vector<HWND>& path : paths) {
      for (auto node = path.rbegin(); node != path.rend(); ++node) {
        if (!placed.insert(*node).second) continue;
        const HWND parent = GetParent(*node);
        // A window made here went below every window of its parent made
        // before it, and those of the chain each go right behind the one
        // before them: it ends where the chain puts it with no need to ask.
        if (!existing.count(*node)) {
          lastOfParent[parent] = *node;
          continue;
        }
        auto found = lastOfParent.find(parent);
        const HWND before = found == lastOfParent.end() ? nullptr : found->second;
        // The chain is set again as each control of the window arrives: the
        // controls already in their places are left there. Windows outside
        // the chain (labels, a group box's frame) take no Tab stop, and
        // where they stand among the chain's does not count.
        HWND previous = GetWindow(*node, GW_HWNDPREV);
        while (previous && !inChain.count(previous)) previous = GetWindow(previous, GW_HWNDPREV);
        if (previous != before) {
          SetWindowPos(*node, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        lastOfParent[parent] = *node;
      }
    }
  }
  // Gives the focus back to the control that had it last, or, the first
  // time, to the first control of the Tab chain, as a dialog does.
  void FocusOnActivation() {
    const auto usable = [&](HWND control) {
      return control && IsWindow(control) && IsChild(frameWindow_, control) && IsWindowVisible(control) &&
             IsWindowEnabled(control);
    };
    HWND target = static_cast<HWND>(GetPropW(frameWindow_, kLastFocusProperty));
    if (!usable(target)) target = GetNextDlgTabItem(frameWindow_, nullptr, FALSE);
    ::SetFocus(usable(target) ? target : frameWindow_);
  }
  void Activate(bool raise) override {
    const HWND frame = Frame();
    if (raise) SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(frame);
    SetActiveWindow(frame);
  }
  void Close() override { SendMessageW(Frame(), WM_CLOSE, 0, 0); }

  peers::FormSink& sink;
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);

 private:
  static constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
  // Makes the frame as the settings so far describe it: a top-level window
  // of its own class in place of the child window the base would make, so
  // that the controls go straight into its client area.
  void MakeFrame() const {
    RegisterTopLevelClasses();
    const DWORD style = Style() | (enabled_ ? 0 : WS_DISABLED);
    RECT outer{0, 0, Scale(size_.width), Scale(size_.height)};
    AdjustWindowRectEx(&outer, style, menu_ != nullptr, kExStyle);
    frameWindow_ = CreateWindowExW(kExStyle, kFormClass, caption_.c_str(), style,
                             place_ ? Scale(place_->x) : CW_USEDEFAULT, place_ ? Scale(place_->y) : CW_USEDEFAULT,
                             outer.right - outer.left, outer.bottom - outer.top, ApplicationWindow(),
                             menu_ ? menu_->bar : nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!frameWindow_) {
      std::fprintf(stderr, "varnick: cannot make a window (error %lu)\n", GetLastError());
      std::abort();
    }
    SetWindowLongPtrW(frameWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    GiveProgramIcon(frameWindow_);
    if (Font()) SendMessageW(frameWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    if (menu_) {
      menu_->shownIn = frameWindow_;
      GrowForMenuBar();
    }
  }
  DWORD Style() const {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (!frame_.fixedSize) style |= WS_THICKFRAME;
    if (frame_.systemMenu) {
      style |= WS_SYSMENU;
      if (frame_.minimizeButton) style |= WS_MINIMIZEBOX;
      if (frame_.maximizeButton && !frame_.fixedSize) style |= WS_MAXIMIZEBOX;
    }
    return style;
  }
  // The frame's style, menu and size wait while the window is hidden, and
  // are set together when it is shown (or measured): each change of a
  // frame makes the system work out its borders, caption and menu bar
  // again, which under Wine costs dozens of round trips to wineserver.
  void FrameChanged(bool style) {
    if (!frameWindow_) return;  // made with them
    styleChanged_ = styleChanged_ || style;
    frameWaiting_ = true;
    if (IsWindowVisible(frameWindow_)) Settle();
  }
  void Settle() {
    if (!frameWaiting_) return;
    frameWaiting_ = false;
    if (styleChanged_) {
      const LONG_PTR visible = GetWindowLongPtrW(frameWindow_, GWL_STYLE) & WS_VISIBLE;
      SetWindowLongPtrW(frameWindow_, GWL_STYLE, static_cast<LONG_PTR>(Style()) | visible);
    }
    if (menuChanged_) ::SetMenu(frameWindow_, menu_ ? menu_->bar : nullptr);
    ApplySize(styleChanged_);
    styleChanged_ = menuChanged_ = false;
  }
  // Sizes the frame for the client area; `frameChanged`: its style changed
  // since it was last sized.
  void ApplySize(bool frameChanged = false) {
    RECT rect{0, 0, Scale(size_.width), Scale(size_.height)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(frameWindow_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(frameWindow_, GWL_EXSTYLE));
    AdjustWindowRectEx(&rect, style, menu_ != nullptr, exStyle);
    // Not activated here: a window activated while it is still empty and
    // hidden gives its focus to no control when it is shown.
    SetWindowPos(frameWindow_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (frameChanged ? SWP_FRAMECHANGED : 0));
    GrowForMenuBar();
  }
  // A menu bar that wraps onto a second line takes client height that the
  // reckoning of the frame leaves out: the frame grows by what is missing,
  // asked of the bar as it is now.
  void GrowForMenuBar() const {
    if (!menu_) return;
    RECT client{};
    GetClientRect(frameWindow_, &client);
    const int missing = Scale(size_.height) - (client.bottom - client.top);
    if (missing > 0) {
      RECT outer{};
      GetWindowRect(frameWindow_, &outer);
      SetWindowPos(frameWindow_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + missing,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  // Makes the client area exactly its size by measuring it: the frame's
  // caption, borders and menu bar at another monitor's DPI than the
  // system's are not what AdjustWindowRectEx reckons with. Only for a window
  // on the screen, whose menu bar is laid out already.
  void FitClientArea() {
    RECT client{};
    GetClientRect(frameWindow_, &client);
    const int missingWidth = Scale(size_.width) - (client.right - client.left);
    const int missingHeight = Scale(size_.height) - (client.bottom - client.top);
    if (missingWidth == 0 && missingHeight == 0) return;
    RECT outer{};
    GetWindowRect(frameWindow_, &outer);
    SetWindowPos(frameWindow_, nullptr, 0, 0, outer.right - outer.left + missingWidth,
                 outer.bottom - outer.top + missingHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  mutable HWND frameWindow_ = nullptr;
  bool frameWaiting_ = false;  // style, menu or size set while hidden
  bool styleChanged_ = false;
  bool menuChanged_ = false;
  std::wstring caption_;
  std::optional<POINT> place_;  // where the frame goes, at 96 DPI (the system's choice until set)
  bool enabled_ = true;
  Win32MainMenu* menu_ = nullptr;
  peers::Size size_;
  peers::WindowFrame frame_;
};

}  // namespace vcl::win32
