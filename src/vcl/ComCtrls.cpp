#include "vcl/ComCtrls.h"

#include <algorithm>
#include <limits>

#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

using peers::WidgetSet;

// ---------------------------------------------------------------------------
// TTrackBar

namespace {

constexpr std::pair<const char*, TTrackBarOrientation> kOrientations[] = {
    {"trHorizontal", TTrackBarOrientation::trHorizontal}, {"trVertical", TTrackBarOrientation::trVertical}};
constexpr std::pair<const char*, TTickMark> kTickMarks[] = {
    {"tmBottomRight", TTickMark::tmBottomRight}, {"tmTopLeft", TTickMark::tmTopLeft}, {"tmBoth", TTickMark::tmBoth}};
constexpr std::pair<const char*, TTickStyle> kTickStyles[] = {
    {"tsNone", TTickStyle::tsNone}, {"tsAuto", TTickStyle::tsAuto}, {"tsManual", TTickStyle::tsManual}};

}  // namespace

const ClassInfo& TTrackBar::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TTrackBar",
                              &TWinControl::StaticClass(),
                              &CreateComponent<TTrackBar>,
                              {Property("Min", &TTrackBar::SetMin), Property("Max", &TTrackBar::SetMax),
                               Property("Position", &TTrackBar::SetPosition),
                               Property("LineSize", &TTrackBar::SetLineSize),
                               Property("PageSize", &TTrackBar::SetPageSize),
                               Property("Frequency", &TTrackBar::SetFrequency),
                               Enum("Orientation", &TTrackBar::SetOrientation, kOrientations),
                               Enum("TickMarks", &TTrackBar::SetTickMarks, kTickMarks),
                               Enum("TickStyle", &TTrackBar::SetTickStyle, kTickStyles)},
                              {Event("OnChange", &TTrackBar::OnChange)}};
  return info;
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateTrackBar(*this);
  bar_ = peer.get();
  SetPeer(std::move(peer));
  bar_->SetRange(range_);
  MirrorTicks();
  ApplyFocusPolicy();
}

void TTrackBar::UserScrolled(peers::ScrollAction, int position) {
  // Every scroll action counts, even one that leaves the position as it was
  // (a key at the end, the end of a drag).
  if (!TakesInput()) {
    bar_->SetRange(range_);
    return;
  }
  range_.position = std::clamp(position, range_.min, range_.max);
  InvokeGuarded(OnChange, this);
}

void TTrackBar::UserStepped(peers::ScrollAction action, int direction) {
  const int sign = direction < 0 ? -1 : 1;
  long long target = range_.position;
  switch (action) {
    case peers::ScrollAction::LineStep:
    case peers::ScrollAction::Wheel: target += static_cast<long long>(direction) * range_.lineSize; break;
    case peers::ScrollAction::PageStep: target += static_cast<long long>(direction) * range_.pageSize; break;
    case peers::ScrollAction::ToEnd: target = sign < 0 ? range_.min : range_.max; break;
    case peers::ScrollAction::Drag:
    case peers::ScrollAction::DragEnd: break;
  }
  if (!TakesInput()) {
    bar_->SetRange(range_);
    return;
  }
  // Shown before the handler runs, as a slider that steps itself shows it.
  range_.position = static_cast<int>(std::clamp<long long>(target, range_.min, std::max(range_.min, range_.max)));
  bar_->SetRange(range_);
  InvokeGuarded(OnChange, this);
}

void TTrackBar::MirrorTicks() {
  // Manual ticks would be set one by one; without any, only the ends remain,
  // which the slider's own ends show already.
  peers::TickMarks marks = peers::TickMarks::None;
  if (style_ == TTickStyle::tsAuto) {
    switch (marks_) {
      case TTickMark::tmBottomRight: marks = peers::TickMarks::BottomRight; break;
      case TTickMark::tmTopLeft: marks = peers::TickMarks::TopLeft; break;
      case TTickMark::tmBoth: marks = peers::TickMarks::Both; break;
    }
  }
  const peers::TickState ticks{orientation_ == TTrackBarOrientation::trVertical, marks, TickInterval()};
  // The slider is told only of a change: a new position alone changes nothing.
  if (ticksShown_ && ticks == shownTicks_) return;
  bar_->SetTicks(ticks);
  shownTicks_ = ticks;
  ticksShown_ = true;
}

int TTrackBar::TickInterval() const {
  const long long span = static_cast<long long>(range_.max) - range_.min;
  const int length = orientation_ == TTrackBarOrientation::trVertical ? Height() : Width();
  const long long gaps = span / frequency_;
  if (length <= 0 || gaps * kTickSpacing <= length) return frequency_;
  // As many ticks as fit, every n-th of them, n as small as that allows.
  const long long fit = std::max(1, length / kTickSpacing);
  const long long n = (gaps + fit - 1) / fit;
  return static_cast<int>(std::min<long long>(frequency_ * n, std::numeric_limits<int>::max()));
}

void TTrackBar::SetRange(int min, int max, int position) {
  if (max < min) return;  // such a range is refused as a whole
  const int clamped = std::clamp(position, min, max);
  const bool changed = clamped != range_.position;
  range_.min = min;
  range_.max = max;
  range_.position = clamped;
  bar_->SetRange(range_);
  MirrorTicks();
  if (changed) RaiseEvent(OnChange, this);
}

void TTrackBar::SetMin(int value) { SetRange(value, range_.max, range_.position); }
void TTrackBar::SetMax(int value) { SetRange(range_.min, value, range_.position); }
void TTrackBar::SetPosition(int value) { SetRange(range_.min, range_.max, value); }

void TTrackBar::SetLineSize(int size) {
  range_.lineSize = std::max(1, size);
  bar_->SetRange(range_);
}

void TTrackBar::SetPageSize(int size) {
  range_.pageSize = std::max(1, size);
  bar_->SetRange(range_);
}

void TTrackBar::SetFrequency(int frequency) {
  frequency_ = std::max(1, frequency);
  MirrorTicks();
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation) {
  orientation_ = orientation;
  MirrorTicks();
}

void TTrackBar::SetTickMarks(TTickMark marks) {
  marks_ = marks;
  MirrorTicks();
}

void TTrackBar::SetTickStyle(TTickStyle style) {
  style_ = style;
  MirrorTicks();
}

namespace {

// The classes of this unit that a window description can name.
[[maybe_unused]] const bool kRegistered = (RegisterClasses({&TTrackBar::StaticClass()}), true);

}  // namespace

}  // namespace vcl
