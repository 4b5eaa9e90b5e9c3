// What the files of the Win32 widget set share (Win32Control.h): texts,
// the DPI in use, fonts, and the base of every control's peer, whose
// window its parent passes the notifications back through.
#include <windows.h>
// After windows.h, which these need.
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/utf8.h"
#include "vcl/Text.h"
#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

// ---------------------------------------------------------------------------
// Helpers

std::wstring DisplayWide(const std::string& text) { return platform::Utf8ToWide(text, platform::BadUtf8::Replace); }

namespace {

int& DpiInUse() {
  static int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

}  // namespace

int Dpi() { return DpiInUse(); }

void UseDpi(int dpi) {
  if (dpi > 0) DpiInUse() = dpi;
}

std::wstring WideWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

std::string WindowText(HWND window) { return platform::WideToUtf8(WideWindowText(window)); }

BITMAPINFOHEADER PictureHeader(WORD bitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = peers::IndexedImage::kSide;
  header.biHeight = -peers::IndexedImage::kSide;  // top-down
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  return header;
}

wchar_t AccessKeyOf(const std::string& caption) {
  // Alt+letter arrives as one UTF-16 unit: a key past it is none.
  const char32_t key = text::AccessKey(caption);
  return key <= 0xFFFF ? static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key))) : 0;
}

// ---------------------------------------------------------------------------
// Win32Control

namespace {

// The peer of each control's window. Kept here rather than in the window's
// user data, which is set with a round trip to the window server (under
// Wine a request to wineserver for every control made); neither is read
// with one. Never destroyed, as the other registries of peers.
std::unordered_map<HWND, Win32Control*>& PeersOfWindows() {
  static auto* const peers = new std::unordered_map<HWND, Win32Control*>;
  return *peers;
}

}  // namespace

// The window procedure that every control's system window is subclassed
// with: notifications of the control's own children (a group box holds
// others) go back to their peers. The window's peer, and in it the system
// control's own procedure, are found without asking the window server, as a
// window property would.
LRESULT CALLBACK Win32Control::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window is subclassed only while its peer is registered.
  const Win32Control* self = PeersOfWindows().at(window);
  const WNDPROC systemProc = self->systemProc_;  // read first: a reflected notification may end the peer
  // A window destroyed with its parent, before its peer: its handle may
  // come back for another window.
  if (message == WM_NCDESTROY) PeersOfWindows().erase(window);
  LRESULT result = 0;
  if (ReflectToChild(window, message, wParam, lParam, result)) return result;
  if (message == WM_SETFOCUS) {
    // Remembered on the form as it happens: a form that a modal dialog
    // disables loses the focus before it is deactivated.
    if (const HWND root = GetAncestor(window, GA_ROOT)) SetPropW(root, kLastFocusProperty, window);
  }
  return CallWindowProcW(systemProc, window, message, wParam, lParam);
}

namespace {

// Every font the controls use, made once: the window's controls share a
// few, and each font made is a round trip to the system's font code. They
// last as long as the program. This cache, the known faces and the measured
// heights are never destroyed, as the registries of peers: a control held by
// a static object goes after the function-local statics made later, and
// taken off its window then it works out its font again.
HFONT SharedFont(const LOGFONTW& logical) {
  using Key = std::tuple<std::wstring, LONG, LONG, BYTE, BYTE, BYTE, BYTE>;
  static auto* const made = new std::map<Key, HFONT>;
  const Key key{logical.lfFaceName, logical.lfHeight, logical.lfWeight, logical.lfItalic,
                logical.lfUnderline,  logical.lfStrikeOut, logical.lfCharSet};
  const auto found = made->find(key);
  if (found != made->end()) return found->second;
  const HFONT font = CreateFontIndirectW(&logical);
  if (font) made->emplace(key, font);
  return font;
}

// Whether a font of `face` is installed; the bitmap fonts of the window's
// description are missing on some systems. Asked once a face.
bool FaceInstalled(const std::wstring& face) {
  static auto* const known = new std::map<std::wstring, bool>;
  if (const auto answer = known->find(face); answer != known->end()) return answer->second;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HDC dc = GetDC(nullptr);
  bool found = false;
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) CALLBACK -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  known->emplace(face, found);
  return found;
}

// The system's message font, read once: the stand-in for a missing face.
LOGFONTW MessageFont() {
  static const LOGFONTW font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfMessageFont;
  }();
  return font;
}

// The measure of scaling: the text height of the window font ("MS Sans
// Serif", 8 points: 13 pixels at 96 DPI; the system's message font where the
// face is missing) at a DPI. A bitmap font grows in steps, so this follows
// the font the window really gets rather than the bare ratio of the DPIs.
int TextHeightAt(int dpi) {
  static auto* const measured = new std::map<int, int>;
  const auto found = measured->find(dpi);
  if (found != measured->end()) return found->second;
  LOGFONTW logical = MessageFont();
  if (FaceInstalled(L"MS Sans Serif")) {
    std::wmemset(logical.lfFaceName, L'\0', LF_FACESIZE);
    wcsncpy(logical.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
  }
  logical.lfHeight = -MulDiv(8, dpi, 72);
  logical.lfWeight = FW_NORMAL;
  logical.lfItalic = FALSE;
  int height = 0;
  if (HFONT font = CreateFontIndirectW(&logical)) {
    if (HDC dc = GetDC(nullptr)) {
      const HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRICW metrics{};
      if (GetTextMetricsW(dc, &metrics)) height = metrics.tmHeight;
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
    }
    DeleteObject(font);
  }
  (*measured)[dpi] = height;
  return height;
}

}  // namespace

// Lengths at 96 DPI scale by the window font's text height, as the window
// description was made with it; at 96 DPI, and where no font can be
// measured, by the DPIs themselves.
int Scale(int length) {
  const int now = Dpi() == 96 ? 0 : TextHeightAt(Dpi()), base = now ? TextHeightAt(96) : 0;
  return now > 0 && base > 0 ? MulDiv(length, now, base) : MulDiv(length, Dpi(), 96);
}

int Unscale(int length) {
  const int now = Dpi() == 96 ? 0 : TextHeightAt(Dpi()), base = now ? TextHeightAt(96) : 0;
  return now > 0 && base > 0 ? MulDiv(length, base, now) : MulDiv(length, 96, Dpi());
}

// Each setting made of a window costs a round trip to the window server
// (under Wine a message to wineserver), and moving a window to another parent
// several: a window made where it belongs, as it is to be, starts fastest.
Win32Control::Win32Control(const wchar_t* windowClass, DWORD style, DWORD exStyle)
    : windowClass_(windowClass), style_(style | WS_CHILD | WS_CLIPSIBLINGS), exStyle_(exStyle) {
  // The font is known before the window is made: a label measures its text
  // in it.
  ApplyFont();
}

HWND Win32Control::Window() const {
  if (!window_) Make();
  return window_;
}

peers::Rect Win32Control::Scaled() const {
  return {Scale(bounds_.left), Scale(bounds_.top), Scale(bounds_.width), Scale(bounds_.height)};
}

void Win32Control::Make() const {
  RegisterClasses();
  const peers::Rect place = parent_ ? Scaled() : peers::Rect{};
  window_ = CreateWindowExW(exStyle_, windowClass_, text_.c_str(), style_, place.left, place.top, place.width,
                            place.height, parent_ ? parent_->ClientArea() : ParkingWindow(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (parent_) placed_ = place;
  if (!window_) {
    std::fprintf(stderr, "varnick: cannot make a window of class %ls (error %lu)\n", windowClass_, GetLastError());
    std::abort();
  }
  PeersOfWindows()[window_] = const_cast<Win32Control*>(this);
  systemProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Control::ControlProc)));
  // The font is handed to the new window, whether or not it was worked out
  // before.
  auto* self = const_cast<Win32Control*>(this);
  self->font_ = nullptr;
  self->ApplyFont();
  self->Created();
  if (parent_) parent_->ChildArrived();
}

Win32Control::~Win32Control() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  for (Win32Control* child : children_) child->parent_ = nullptr;
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
  if (const auto found = PeersOfWindows().find(window_); found != PeersOfWindows().end() && found->second == this) {
    PeersOfWindows().erase(found);
  }
  DestroyWindow(window_);
}

Win32Control* Win32Control::Of(HWND window) {
  const auto found = PeersOfWindows().find(window);
  return found == PeersOfWindows().end() ? nullptr : found->second;
}

HWND Win32Control::ParkingWindow() {
  static HWND parking = [] {
    RegisterClasses();
    return CreateWindowExW(0, kPanelClass, L"Varnick parking", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return parking;
}

void Win32Control::SetParent(peers::ControlPeer* parent) {
  auto* container = dynamic_cast<Win32Control*>(parent);
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = container;
  if (parent_) parent_->children_.push_back(this);
  if (!window_) {
    ApplyFont();
    if (OnScreen()) Make();
    return;
  }
  ::SetParent(window_, parent_ ? parent_->ClientArea() : ParkingWindow());
  placed_.reset();
  SetBounds(bounds_);
  ApplyFont();
  if (parent_) parent_->ChildArrived();
}

void Win32Control::SetBounds(const peers::Rect& bounds) {
  bounds_ = bounds;
  // A control without a parent is placed when it gets one; one whose window
  // is not made yet is made at its place once its form is on the screen;
  // and a window is not moved to where it is already.
  if (!parent_) return;
  if (!window_) {
    if (OnScreen()) Make();
    return;
  }
  const peers::Rect scaled = Scaled();
  if (placed_ == scaled) return;
  SetWindowPos(window_, nullptr, scaled.left, scaled.top, scaled.width, scaled.height, SWP_NOZORDER | SWP_NOACTIVATE);
  placed_ = scaled;
}

void Win32Control::TellFormShowing() {
  // Each container first, then what it holds, and the container told last,
  // with every window in it made.
  if (!window_ && parent_) Make();
  for (Win32Control* child : children_) child->TellFormShowing();
  FormShowing();
}

void Win32Control::Rescale() {
  for (Win32Control* child : children_) child->RescaleBounds();
  ApplyFont();
}

void Win32Control::RescaleBounds() {
  SetBounds(bounds_);
  for (Win32Control* child : children_) child->RescaleBounds();
}

void Win32Control::SetShownText(const std::wstring& text) {
  if (window_) ::SetWindowTextW(window_, text.c_str());
  else text_ = text;
}

void Win32Control::SetStyleBits(DWORD mask, DWORD bits) {
  if (!window_) {
    style_ = (style_ & ~mask) | (bits & mask);
    return;
  }
  // Set only when it changes: each setting is a round trip to the window server.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD wanted = (style & ~mask) | (bits & mask);
  if (wanted != style) SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(wanted));
}

// A window not made yet is made with the style these settings give it.
void Win32Control::SetEnabled(bool enabled) {
  if (!window_) {
    style_ = enabled ? style_ & ~WS_DISABLED : style_ | WS_DISABLED;
    return;
  }
  EnableWindow(window_, enabled);
}

void Win32Control::SetVisible(bool visible) {
  if (!window_) {
    style_ = visible ? style_ | WS_VISIBLE : style_ & ~WS_VISIBLE;
    return;
  }
  // Asked of the window's own style, which needs no round trip to the window
  // server: a control made hidden is not hidden again.
  const bool shown = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != visible) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

peers::FontSpec Win32Control::EffectiveFont() const {
  peers::FontSpec font = fontSpec_;
  for (const Win32Control* up = parent_; up; up = up->parent_) {
    const peers::FontSpec& theirs = up->fontSpec_;
    if (!font.name) font.name = theirs.name;
    if (!font.height && !font.pointSize) {
      font.height = theirs.height;
      font.pointSize = theirs.pointSize;
    }
    if (!font.style) font.style = theirs.style;
    if (!font.color) font.color = theirs.color;
  }
  return font;
}

void Win32Control::SetFont(const peers::FontSpec& font) {
  fontSpec_ = font;
  ApplyFont();
}

void Win32Control::ApplyFont() {
  const peers::FontSpec wanted = EffectiveFont();
  LOGFONTW logical = MessageFont();
  if (wanted.name) {
    const std::wstring face = DisplayWide(*wanted.name);
    // A face the system lacks ("MS Sans Serif" on a system without the old
    // bitmap fonts) keeps the system's message font, which stands in for it.
    if (FaceInstalled(face)) {
      std::wmemset(logical.lfFaceName, L'\0', LF_FACESIZE);
      wcsncpy(logical.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    }
  }
  // A character height is a negative cell height; point sizes are turned
  // into it at the system's DPI.
  if (wanted.height) logical.lfHeight = -Scale(std::abs(*wanted.height));
  else if (wanted.pointSize) logical.lfHeight = -MulDiv(*wanted.pointSize, Dpi(), 72);
  else logical.lfHeight = -Scale(11);
  const unsigned style = wanted.style.value_or(0);
  logical.lfWeight = (style & peers::fsBold) ? FW_BOLD : FW_NORMAL;
  logical.lfItalic = (style & peers::fsItalic) ? TRUE : FALSE;
  logical.lfUnderline = (style & peers::fsUnderline) ? TRUE : FALSE;
  logical.lfStrikeOut = (style & peers::fsStrikeOut) ? TRUE : FALSE;
  logical.lfCharSet = DEFAULT_CHARSET;
  const HFONT font = SharedFont(logical);
  // A control reparented or its parent's font set again mostly keeps its
  // font: it is handed over only when it changes, and the control redrawn
  // only where it is seen. A window not made yet gets it as it is made.
  if (window_ && font != font_) {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(window_));
  }
  font_ = font;
  FontApplied();
  for (Win32Control* child : children_) child->ApplyFont();
}

HBRUSH Win32Control::Colors(HDC dc) {
  const peers::FontSpec wanted = EffectiveFont();
  if (wanted.color) {
    switch (wanted.color->kind) {
      case peers::TextColor::Kind::System: break;
      case peers::TextColor::Kind::Rgb: {
        const std::uint32_t rgb = wanted.color->rgb;
        SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        break;
      }
      case peers::TextColor::Kind::Window: SetTextColor(dc, GetSysColor(COLOR_WINDOW)); break;
      case peers::TextColor::Kind::ButtonFace: SetTextColor(dc, GetSysColor(COLOR_BTNFACE)); break;
      case peers::TextColor::Kind::Highlight: SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT)); break;
      case peers::TextColor::Kind::HighlightText: SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT)); break;
      case peers::TextColor::Kind::GrayText: SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT)); break;
    }
  }
  SetBkMode(dc, TRANSPARENT);
  return BackgroundOf(GetParent(window_));
}

void Win32Control::SetFocusPolicy(peers::FocusPolicy policy) {
  SetStyleBits(WS_TABSTOP, policy == peers::FocusPolicy::TabAndClick ? WS_TABSTOP : 0);
}

void Win32Control::SetAccessibleName(const std::string&) {
  // Screen readers name a Win32 control from its own text or from the label
  // before it in the Tab order, which the labels' FocusControl provides.
}

void Win32Control::SetSizeLimits(peers::Size, peers::Size) {
  // Controls are placed at fixed bounds; only a form could be resized by the
  // user, and its frame is fixed.
}

void Win32Control::SetFocus(bool byAccessKey) {
  ::SetFocus(Window());
  if (byAccessKey) {
    // Keyboard use shows the focus rectangle and the access-key underlines.
    SendMessageW(GetAncestor(window_, GA_ROOT), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);
    if (SendMessageW(window_, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(window_, EM_SETSEL, 0, -1);
  }
}

bool ReflectToChild(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (Win32Control* child = Win32Control::Of(reinterpret_cast<HWND>(lParam))) {
        const WORD code = HIWORD(wParam);
        Guarded([&] { child->Command(code); });
        result = 0;
        return true;
      }
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Win32Control* child = Win32Control::Of(reinterpret_cast<HWND>(lParam))) {
        const WORD code = LOWORD(wParam);
        Guarded([&] { child->Scrolled(code); });
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (Win32Control* child = Win32Control::Of(reinterpret_cast<HWND>(lParam))) {
        result = reinterpret_cast<LRESULT>(child->Colors(reinterpret_cast<HDC>(wParam)));
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace vcl::win32
