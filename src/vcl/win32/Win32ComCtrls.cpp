// The Win32 peer of the common controls: the slider (msctls_trackbar32).
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>

#include "vcl/win32/Win32Control.h"

namespace vcl::win32 {

namespace {

// ---------------------------------------------------------------------------
// Slider

class Win32TrackBar : public Win32Control, public peers::TrackBarPeer {
 public:
  explicit Win32TrackBar(peers::TrackBarSink& sink)
      : Win32Control(TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS), sink_(sink) {}
  // The state is kept even when the window exists. Before that it only waits in range_, and
  // Created() sends it once Make() has the window.
  void SetRange(const peers::TrackBarState& state) override {
    range_ = state;
    if (Made()) ApplyRange();
  }
  void Created() override {
    if (range_) ApplyRange();
    else SendMessageW(Window(), TBM_SETTICFREQ, static_cast<WPARAM>(std::max(1, frequency_)), 0);
  }
  // Needs range_ to be set; both callers see to that. The range goes before the position because
  // the slider clamps a position to the range it has: with its initial range of 0 to 100, a
  // position of 150 sent before a maximum of 200 would end at 100.
  void ApplyRange() {
    const peers::TrackBarState& state = *range_;
    // None of these messages notifies the parent.
    SendMessageW(Window(), TBM_SETRANGEMIN, FALSE, state.min);
    SendMessageW(Window(), TBM_SETRANGEMAX, FALSE, state.max);
    SendMessageW(Window(), TBM_SETLINESIZE, 0, state.lineSize);
    SendMessageW(Window(), TBM_SETPAGESIZE, 0, state.pageSize);
    SendMessageW(Window(), TBM_SETPOS, TRUE, state.position);
    SendMessageW(Window(), TBM_SETTICFREQ, static_cast<WPARAM>(std::max(1, frequency_)), 0);
  }
  // Works before the window is made too: SetStyleBits() then changes the style it will be made
  // with, and the frequency waits for Created().
  void SetTicks(const peers::TickState& ticks) override {
    frequency_ = ticks.frequency;
    DWORD style = ticks.vertical ? TBS_VERT : TBS_HORZ;
    switch (ticks.marks) {
      case peers::TickMarks::BottomRight: style |= TBS_AUTOTICKS; break;  // TBS_BOTTOM and TBS_RIGHT are 0
      case peers::TickMarks::TopLeft: style |= TBS_AUTOTICKS | TBS_TOP; break;
      case peers::TickMarks::Both: style |= TBS_AUTOTICKS | TBS_BOTH; break;
      case peers::TickMarks::None: style |= TBS_NOTICKS; break;
    }
    // The mask clears the earlier choice first. TBS_HORZ is 0, so going from vertical to
    // horizontal works only by clearing TBS_VERT.
    SetStyleBits(TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS | TBS_AUTOTICKS, style);
    if (!Made()) return;
    SendMessageW(Window(), TBM_SETTICFREQ, static_cast<WPARAM>(std::max(1, frequency_)), 0);
    InvalidateRect(Window(), nullptr, TRUE);
  }
  // Every request the slider sends is one user action, the closing
  // TB_ENDTRACK of a key or a drag included; the thumb has moved already.
  void Scrolled(WORD code) override {
    peers::ScrollAction action = peers::ScrollAction::LineStep;
    switch (code) {
      case TB_LINEUP:
      case TB_LINEDOWN: action = peers::ScrollAction::LineStep; break;
      case TB_PAGEUP:
      case TB_PAGEDOWN: action = peers::ScrollAction::PageStep; break;
      case TB_TOP:
      case TB_BOTTOM: action = peers::ScrollAction::ToEnd; break;
      case TB_THUMBTRACK: action = peers::ScrollAction::Drag; break;
      case TB_THUMBPOSITION:
      case TB_ENDTRACK: action = peers::ScrollAction::DragEnd; break;
      default: action = peers::ScrollAction::Wheel; break;
    }
    // The position is asked of the slider, as ReflectToChild() passes on only the code. An arrow
    // key thus reports twice, a LineStep and then a DragEnd for its TB_ENDTRACK, normally with the
    // same position.
    sink_.UserScrolled(action, static_cast<int>(SendMessageW(Window(), TBM_GETPOS, 0, 0)));
  }

 private:
  peers::TrackBarSink& sink_;
  int frequency_ = 1;
  // Empty until the first SetRange(), which is how Created() knows to leave the slider's own range
  // alone.
  std::optional<peers::TrackBarState> range_;  // as set last
};

}  // namespace

std::unique_ptr<peers::TrackBarPeer> MakeTrackBar(peers::TrackBarSink& sink) {
  return std::make_unique<Win32TrackBar>(sink);
}

}  // namespace vcl::win32
