// The Win32 timer, and the calls posted to the message loop.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {

// One hidden window receives the WM_TIMER of every timer and the calls
// posted to the loop. Both arrive through the message loop, so also inside
// the loops of modal dialogs.
HWND LoopWindow() {
  static HWND window = [] {
    RegisterClasses();
    return CreateWindowExW(0, L"Varnick.Loop", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  return window;
}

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
  // Never destroyed: a timer held by a static object stops at the
  // program's end, after the function-local statics made later are gone.
  static std::set<Win32Timer*>& Live() {
    static auto* const live = new std::set<Win32Timer*>;
    return *live;
  }
  void Tick() { sink_.Tick(); }

 private:
  peers::TimerSink& sink_;
  bool running_ = false;
};

}  // namespace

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

std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink) { return std::make_unique<Win32Timer>(sink); }

void PostToLoop(std::function<void()> call) {
  auto owned = std::make_unique<std::function<void()>>(std::move(call));
  if (PostMessageW(LoopWindow(), kPostedCall, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

}  // namespace vcl::win32
