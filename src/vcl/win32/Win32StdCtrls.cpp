// The Win32 peers of the standard controls: the frame with its status line
// (and the panel of ours that holds the controls inside it), the push
// button, the check box, the edit box and the label.
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "platform/utf8.h"
#include "vcl/Text.h"
#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {

// ---------------------------------------------------------------------------
// Frame

// A group box: a panel of ours that holds the controls inside the frame, with
// a BUTTON of the group-box style drawing the frame and its caption behind
// them. The panel is a control parent, so Tab and the access keys reach the
// controls inside it.
class Win32GroupBox : public Win32Control, public peers::GroupBoxPeer {
 public:
  Win32GroupBox() : Win32Control(kPanelClass, 0, WS_EX_CONTROLPARENT) {}
  void SetBounds(const peers::Rect& bounds) override {
    Win32Control::SetBounds(bounds);
    // The frame fills the box; it is resized only when the box's size in
    // pixels changes (with the DPI as well).
    const SIZE size{Scale(bounds.width), Scale(bounds.height)};
    if (frameButton_ && (size.cx != frameSize_.cx || size.cy != frameSize_.cy)) {
      SetWindowPos(frameButton_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      frameSize_ = size;
    }
  }
  void Created() override {
    frameSize_ = {Scale(Bounds().width), Scale(Bounds().height)};
    frameButton_ = CreateWindowExW(0, WC_BUTTONW, caption_.c_str(), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0,
                             frameSize_.cx, frameSize_.cy, Window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(frameButton_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  // The frame stands behind every control in the box, which it would
  // otherwise hide; but a window made in the box goes below its siblings,
  // and one moved into it above them. While the box cannot be seen the frame
  // goes back below them once, as its form is shown, rather than after each.
  void ChildArrived() override {
    frameAbove_ = true;
    if (IsWindowVisible(Window())) SendFrameBack();
  }
  void FormShowing() override { SendFrameBack(); }
  void SetVisible(bool visible) override {
    Win32Control::SetVisible(visible);
    if (visible) SendFrameBack();
  }
  void SendFrameBack() {
    if (!frameButton_ || !frameAbove_) return;
    SetWindowPos(frameButton_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    frameAbove_ = false;
  }
  void SetCaption(const std::string& caption) override {
    // The system would make an access key of an '&': each is doubled.
    std::wstring escaped;
    for (wchar_t c : DisplayWide(caption)) {
      escaped += c;
      if (c == L'&') escaped += L'&';
    }
    caption_ = escaped;
    if (frameButton_) SetWindowTextW(frameButton_, escaped.c_str());
  }
  void FontApplied() override {
    if (frameButton_) SendMessageW(frameButton_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), IsWindowVisible(frameButton_));
  }

 private:
  HWND frameButton_ = nullptr;
  std::wstring caption_;
  SIZE frameSize_{};
  bool frameAbove_ = false;  // a control arrived since the frame went back
};

// ---------------------------------------------------------------------------
// Buttons

class Win32Button : public Win32Control, public peers::ButtonPeer {
 public:
  explicit Win32Button(peers::ButtonSink& sink) : Win32Control(WC_BUTTONW, BS_PUSHBUTTON), sink_(sink) {}
  void SetCaption(const std::string& caption) override {
    const std::wstring text = DisplayWide(caption);
    accessKey_ = AccessKeyOf(caption);
    SetShownText(text);
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) sink_.UserClicked();
  }
  wchar_t AccessKey() const override { return accessKey_; }
  void AccessKeyPressed() override { sink_.AccessKeyPressed(); }
  bool EnterPressed(bool modified, bool autoRepeat) override { return sink_.EnterPressed(modified, autoRepeat); }

 private:
  peers::ButtonSink& sink_;
  wchar_t accessKey_ = 0;
};

class Win32CheckBox : public Win32Control, public peers::CheckBoxPeer {
 public:
  explicit Win32CheckBox(peers::CheckBoxSink& sink) : Win32Control(WC_BUTTONW, BS_AUTOCHECKBOX), sink_(sink) {}
  void SetCaption(const std::string& caption) override {
    const std::wstring text = DisplayWide(caption);
    accessKey_ = AccessKeyOf(caption);
    SetShownText(text);
  }
  // BM_SETCHECK sends no notification: only the user's changes are reported.
  void SetChecked(bool checked) override {
    checked_ = checked;
    if (Made()) SendMessageW(Window(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void Created() override {
    if (checked_) SendMessageW(Window(), BM_SETCHECK, BST_CHECKED, 0);
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) sink_.UserToggled(Checked());
  }
  wchar_t AccessKey() const override { return accessKey_; }
  void AccessKeyPressed() override { sink_.AccessKeyPressed(); }

 private:
  bool Checked() const { return SendMessageW(Window(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  peers::CheckBoxSink& sink_;
  wchar_t accessKey_ = 0;
  bool checked_ = false;  // as set, for a box not made yet
};

// ---------------------------------------------------------------------------
// Edit box

// The characters (not UTF-16 units) of `text` before unit `end`, and the
// units of its first `characters` characters: a surrogate pair is one
// character.
std::size_t CharactersBefore(const std::wstring& text, std::size_t end) {
  std::size_t count = 0;
  for (std::size_t units = 0; units < std::min(end, text.size()); ++count)
    units += IS_HIGH_SURROGATE(text[units]) && units + 1 < text.size() ? 2 : 1;
  return count;
}
std::size_t UnitsOf(const std::wstring& text, std::size_t characters) {
  std::size_t units = 0;
  for (; units < text.size() && characters > 0; --characters)
    units += IS_HIGH_SURROGATE(text[units]) && units + 1 < text.size() ? 2 : 1;
  return units;
}

class Win32Edit : public Win32Control, public peers::EditPeer {
 public:
  explicit Win32Edit(peers::EditSink& sink)
      : Win32Control(WC_EDITW, ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE), sink_(sink) {}
  void Created() override {
    // The limit is the control's (UserEdited), in bytes of the code page;
    // the box itself takes as much as it can hold.
    SendMessageW(Window(), EM_SETLIMITTEXT, 0, 0);
  }
  void SetText(const std::string& text) override { Show(DisplayWide(text)); }
  void Command(WORD code) override {
    // EN_CHANGE follows every change to the text: typing, pasting, deleting,
    // undo. The box's own changes (Show) are not the user's.
    if (code != EN_CHANGE || showing_) return;
    const std::wstring typedUnits = WideWindowText(Window());
    const std::string typed = platform::WideToUtf8(typedUnits);
    DWORD caretUnits = 0;
    SendMessageW(Window(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caretUnits));
    const peers::EditAnswer answer = sink_.UserEdited(typed, CharactersBefore(typedUnits, caretUnits));
    if (answer.text != typed) {
      const std::wstring shown = DisplayWide(answer.text);
      Show(shown);
      const auto place = static_cast<WPARAM>(UnitsOf(shown, answer.caret));
      SendMessageW(Window(), EM_SETSEL, place, static_cast<LPARAM>(place));
    }
  }

 private:
  void Show(const std::wstring& text) {
    showing_ = true;
    SetShownText(text);
    showing_ = false;
  }
  peers::EditSink& sink_;
  bool showing_ = false;
};


// ---------------------------------------------------------------------------
// Label

class Win32Label : public Win32Control, public peers::LabelPeer {
 public:
  explicit Win32Label(peers::LabelSink& sink) : Win32Control(WC_STATICW, SS_LEFT | SS_NOPREFIX), sink_(sink) {}
  void SetCaption(const std::string& caption, bool accessKey) override {
    SetStyleBits(SS_NOPREFIX, accessKey ? 0 : SS_NOPREFIX);
    accessKey_ = accessKey ? AccessKeyOf(caption) : 0;
    SetShownText(DisplayWide(caption));
  }
  // Windows pairs a label with the control after it: nothing to keep here.
  void SetFocusControl(peers::ControlPeer*) override {}
  peers::Size TextExtent(const std::string& text) const override {
    // Measured in the label's font on a memory device context of the
    // screen's kind, made once: the label's own window need not be made for
    // it, and no window's visible region is asked for.
    static const HDC dc = CreateCompatibleDC(nullptr);
    const std::wstring wide = DisplayWide(text);
    HGDIOBJ old = SelectObject(dc, Font());
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    return {Unscale(size.cx), Unscale(metrics.tmHeight)};
  }
  wchar_t AccessKey() const override { return accessKey_; }
  void AccessKeyPressed() override { sink_.AccessKeyPressed(); }

 private:
  peers::LabelSink& sink_;
  wchar_t accessKey_ = 0;
};

}  // namespace

// The group box's panel: it passes its controls' notifications back to them
// and fills its background as the form does.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToChild(window, message, wParam, lParam, result)) return result;
  if (message == WM_ERASEBKGND) return EraseBackground(window, reinterpret_cast<HDC>(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}


std::unique_ptr<peers::GroupBoxPeer> MakeGroupBox() { return std::make_unique<Win32GroupBox>(); }
std::unique_ptr<peers::ButtonPeer> MakeButton(peers::ButtonSink& sink) { return std::make_unique<Win32Button>(sink); }
std::unique_ptr<peers::CheckBoxPeer> MakeCheckBox(peers::CheckBoxSink& sink) {
  return std::make_unique<Win32CheckBox>(sink);
}
std::unique_ptr<peers::EditPeer> MakeEdit(peers::EditSink& sink) { return std::make_unique<Win32Edit>(sink); }
std::unique_ptr<peers::LabelPeer> MakeLabel(peers::LabelSink& sink) { return std::make_unique<Win32Label>(sink); }

}  // namespace vcl::win32
