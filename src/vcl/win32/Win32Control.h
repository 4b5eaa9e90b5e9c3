// The Win32 widget set: the class library's peers over the Windows API alone (user32, gdi32,
// comctl32, comdlg32). Only src/vcl/win32 includes <windows.h>; everything
// here is glue, no rule of the class library.
//
// Every control is a window of a system class (BUTTON, EDIT, STATIC,
// msctls_trackbar32) or of one of ours (the window, the group box's client
// area, the picture). A control's notifications go to its parent window, so
// every parent passes them back to the peer of the control that sent them:
// the peer, not its parent, turns them into calls on the component.
//
// Sizes and positions cross the seam in pixels at 96 DPI; the peers scale
// them with the system's DPI, so the window keeps its proportions on a
// high-DPI screen. The icon view alone is drawn 1:1.
//
// What the files of the set share: texts, the DPI, the keys taken before the
// windows, the base of every control's peer (one window, owned by the peer,
// placed into its parent's client area, with the notifications its parent
// passes back), and the functions that make each kind of peer for the
// factory (Win32WidgetSet.cpp).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/peers/WidgetSet.h"

namespace vcl::win32 {


// UTF-8 to UTF-16 for a text shown in a control, which keeps what it can of
// malformed bytes (platform::Utf8ToWide, BadUtf8::Replace; back:
// platform::WideToUtf8). Paths are converted strictly, in the platform
// layer.
std::wstring DisplayWide(const std::string& text);

// The DPI the windows are laid out at (96 on a screen at 100 %): the
// system's at start, then that of the monitor the window was moved to. A
// length at 96 DPI scaled to it and back.
int Dpi();
void UseDpi(int dpi);
int Scale(int length);
int Unscale(int length);

// The window text of a control's window, as the system has it and as UTF-8.
std::wstring WideWindowText(HWND window);
std::string WindowText(HWND window);

// The access key of a caption: the character after a single '&', in upper
// case; 0 when it has none.
wchar_t AccessKeyOf(const std::string& caption);
// The header of a top-down picture of the picture control's size (rows from
// the top, as an IndexedImage keeps them) with `bitCount` bits a pixel.
BITMAPINFOHEADER PictureHeader(WORD bitCount);

// Handles the keys that a window's controls take before the windows see
// them: access keys (Alt+letter), Enter on a button, Tab between controls.
// True when `message` was used up. The event loops of the program and of
// the tests' drivers call it for every message.
bool PreTranslate(MSG& message);

// Runs the messages that are waiting, without blocking; false once WM_QUIT
// was seen (it is posted again for the caller's loop).
bool PumpWaitingMessages();


class Win32Control : public virtual peers::ControlPeer {
 public:
  // The window of `windowClass` with `style` (WS_CHILD is added). It is made
  // straight into the parent's client area at the control's place, with its
  // text and style: when the form is shown, in the order of the Tab key's
  // chain (the order of the windows) and then the rest; on a form already
  // on the screen, when the control is placed in it; or earlier where
  // something needs it, in its parent or, without one, hidden in a parking
  // window until the control gets a parent.
  Win32Control(const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  // The control's window, made now if it is not yet.
  HWND Window() const;
  // Whether the window is made yet.
  bool Made() const { return window_ != nullptr; }
  // Where the windows of child controls go.
  virtual HWND ClientArea() const { return Window(); }

  void SetParent(peers::ControlPeer* parent) override;
  void SetBounds(const peers::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetFont(const peers::FontSpec& font) override;
  void SetFocusPolicy(peers::FocusPolicy policy) override;
  void SetAccessibleName(const std::string& name) override;
  void SetSizeLimits(peers::Size smallest, peers::Size largest) override;
  void SetFocus(bool byAccessKey) override;

  // What the parent passes back: a WM_COMMAND notification code, a
  // WM_HSCROLL/WM_VSCROLL request code.
  virtual void Command(WORD /*code*/) {}
  virtual void Scrolled(WORD /*code*/) {}
  // The access key of the control's caption (0: none) and its pressing.
  virtual wchar_t AccessKey() const { return 0; }
  virtual void AccessKeyPressed() {}
  // Enter while the control has the focus; true when it was used.
  virtual bool EnterPressed(bool /*modified*/, bool /*autoRepeat*/) { return false; }
  // The colours of a control that its parent asks for with WM_CTLCOLOR*:
  // the text colour is set on `dc`, and the brush of the background given.
  HBRUSH Colors(HDC dc);

  Win32Control* Parent() const { return parent_; }
  const std::vector<Win32Control*>& Children() const { return children_; }
  // The font in use: the control's own attributes over its parent's.
  peers::FontSpec EffectiveFont() const;
  HFONT Font() const { return font_; }
  // The window's peer (null for a window that is no control of ours).
  static Win32Control* Of(HWND window);
  // Lays the controls inside out again at the DPI now in use: their places
  // and sizes, then the fonts.
  void Rescale();

 protected:
  // Re-reads the font after a change of it or of a parent's.
  void ApplyFont();
  // Called once the window has its new font.
  virtual void FontApplied() {}
  // Called once the window is made, for the settings that only the window
  // itself can hold.
  virtual void Created() {}
  // Called once the window of a child control is made in this one, or moved
  // into it.
  virtual void ChildArrived() {}
  // Called on every control of a form as the form is about to be shown.
  virtual void FormShowing() {}
  // Whether the form the control is on is on the screen.
  virtual bool OnScreen() const { return parent_ && parent_->OnScreen(); }

 public:
  // Tells this control and every control inside it that their form is
  // about to be shown.
  void TellFormShowing();

 protected:
  // The control's place in its parent, at 96 DPI.
  const peers::Rect& Bounds() const { return bounds_; }
  // The window's text, and the bits of its style in `mask`: set on the
  // window, or kept for it until it is made.
  void SetShownText(const std::wstring& text);
  void SetStyleBits(DWORD mask, DWORD bits);
  // The window parents of every control, and the forms.
  static HWND ParkingWindow();

 private:
  static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RescaleBounds();
  // Makes the window in its parent at its place, or in the parking window.
  void Make() const;
  peers::Rect Scaled() const;
  // What the window is made of, until it is.
  const wchar_t* windowClass_;
  DWORD style_;
  DWORD exStyle_;
  std::wstring text_;
  mutable HWND window_ = nullptr;
  mutable WNDPROC systemProc_ = nullptr;  // the system control's own procedure
  Win32Control* parent_ = nullptr;
  std::vector<Win32Control*> children_;
  peers::FontSpec fontSpec_;
  mutable HFONT font_ = nullptr;
  peers::Rect bounds_;
  mutable std::optional<peers::Rect> placed_;  // where the window was last put, in pixels
};

// Passes a notification that `window` received from a child control back to
// the child's peer; true when it was one. Every window that holds controls
// calls this first.
bool ReflectToChild(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The background brush of a window of ours (the form's colour), and the
// answer to WM_ERASEBKGND of a window of ours inside a form: its client area
// filled with it.
HBRUSH BackgroundOf(HWND window);
LRESULT EraseBackground(HWND window, HDC dc);

// Calls `action`; a failure that escapes it goes to the application's
// exception box instead of unwinding through the system's code.
void Guarded(const std::function<void()>& action);

// The window property of a form that names the control of it that had the
// focus last, so that the focus goes back there when the form is active
// again (after a dialog or a message box, or another program).
extern const wchar_t* const kLastFocusProperty;

// Registers the window classes of the widget set (once).
void RegisterClasses();
extern const wchar_t* const kFormClass;
extern const wchar_t* const kPanelClass;
extern const wchar_t* const kImageClass;

// What each family file makes.
// Win32Forms.cpp
std::unique_ptr<peers::FormPeer> MakeForm(peers::FormSink& sink);
// Win32StdCtrls.cpp
std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox();
std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink);
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink);
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink);
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink);
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Win32ComCtrls.cpp
std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink);
// Win32ExtCtrls.cpp
std::unique_ptr<peers::ImagePeer> MakeImage();
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink);
LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Win32Menus.cpp
std::unique_ptr<peers::MainMenuPeer> MakeMainMenu();
std::unique_ptr<peers::MenuItemPeer> MakeMenuItem(peers::MenuItemSink& sink);
// Win32Application.cpp; and a call run by the message loop after the
// messages already waiting, through the one hidden window (of the class
// "Varnick.Loop", whose procedure this is) that also carries every timer
// (whose ticks go to the timer's own procedure, in Win32ExtCtrls.cpp).
std::unique_ptr<peers::ApplicationPeer> MakeApplication(peers::ApplicationSink& sink);
void PostToLoop(std::function<void()> call);
LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND LoopWindow();
// Win32Dialogs.cpp
std::optional<peers::FileDialogChoice> RunFileDialog(const peers::FileDialogSetup& setup, peers::FileDialogSink& sink);
peers::BoxAnswer RunMessageBox(const std::string& text, const std::string& caption, peers::BoxIcon icon, bool yesNo);

}  // namespace vcl::win32
