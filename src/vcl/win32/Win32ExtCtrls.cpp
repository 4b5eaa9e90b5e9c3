// The Win32 peers of the extra controls: the picture (a window of ours) and
// the system timer.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {

// ---------------------------------------------------------------------------
// Picture

// The picture: a window of ours that draws the bitmap at its natural size,
// one screen pixel for each of its pixels, in the bitmap's own colour table.
class Win32Image : public Win32Control, public peers::ImagePeer {
 public:
  Win32Image() : Win32Control(kImageClass, 0) {}
  void ShowImage(const peers::IndexedImage& image) override {
    image_ = image;
    shown_ = true;
    if (Made()) InvalidateRect(Window(), nullptr, TRUE);
  }

  static void Paint(HWND window, HDC dc) {
    auto* self = dynamic_cast<Win32Image*>(Win32Control::Of(window));
    if (!self || !self->shown_) return;
    constexpr int side = peers::IndexedImage::kSide;
    const peers::IndexedImage& image = self->image_;
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header = PictureHeader(8);
    info.header.biClrUsed = 256;
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t rgb = image.colors[i];
      info.colors[i] = RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                               static_cast<BYTE>((rgb >> 16) & 0xFF), 0};
    }
    // Rows of 32 one-byte pixels are already whole DWORDs, as DIBs want.
    SetDIBitsToDevice(dc, 0, 0, side, side, 0, 0, 0, side, image.pixels.data(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
  }

 private:
  peers::IndexedImage image_;
  bool shown_ = false;
};


class Win32Timer : public peers::TimerPeer {
 public:
  explicit Win32Timer(peers::TimerSink& sink) : sink_(sink) {}
  ~Win32Timer() override { Stop(); }
  bool Start(unsigned milliseconds) override {
    Stop();
    // The loop's window carries the timer, so that its ticks arrive through
    // the message loop, also inside the loops of modal dialogs; the tick's
    // message calls Fired as it is dispatched.
    running_ = SetTimer(LoopWindow(), reinterpret_cast<UINT_PTR>(this), std::max(milliseconds, 1u), &Fired) != 0;
    if (running_) Live().insert(this);
    return running_;
  }
  void Stop() override {
    if (running_) KillTimer(LoopWindow(), reinterpret_cast<UINT_PTR>(this));
    running_ = false;
    Live().erase(this);
  }
  // Never destroyed: a timer held by a static object stops at the
  // program's end, after the function-local statics made later are gone.
  static std::set<Win32Timer*>& Live() {
    static auto* const live = new std::set<Win32Timer*>;
    return *live;
  }

 private:
  static void CALLBACK Fired(HWND, UINT, UINT_PTR id, DWORD) {
    auto* timer = reinterpret_cast<Win32Timer*>(id);
    // A timer stopped after its tick was queued is gone from the set.
    if (Live().count(timer)) Guarded([&] { timer->sink_.Tick(); });
  }

  peers::TimerSink& sink_;
  bool running_ = false;
};

}  // namespace

LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    Win32Image::Paint(window, dc);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return EraseBackground(window, reinterpret_cast<HDC>(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}


std::unique_ptr<peers::ImagePeer> MakeImage() { return std::make_unique<Win32Image>(); }
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink) { return std::make_unique<Win32Timer>(sink); }

}  // namespace vcl::win32
