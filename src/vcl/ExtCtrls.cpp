/*
 * Raises a repeating event from a system timer and shows a bitmap in a control, working through
 * peers that by default come from the widget set. The timer's setters store their value and, where
 * it matters, go through one restart step, the sole place that starts the peer, so flag and peer
 * change together. Ticks come back from the peer and run the handler inside the failure guard. The
 * picture control hands its bitmap to the peer again on a change callback.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>

#include "vcl/Boxes.h"
#include "vcl/Exception.h"
#include "vcl/Dispatch.h"
#include "vcl/Properties.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

using peers::WidgetSet;

namespace {

void SetTimerInterval(TTimer& timer, const std::string& name, const PropValue& value) {
  const int interval = props::IntValue(name, value);
  // Converted to unsigned, -1 would become a period of 4294967295 ms. Zero is accepted and keeps
  // the system timer off.
  if (interval < 0) props::ThrowBadValue(name, value);
  timer.SetInterval(static_cast<unsigned>(interval));
}

}  // namespace

const ClassInfo& TTimer::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TTimer",
                              &TComponent::StaticClass(),
                              &CreateComponent<TTimer>,
                              {Property("Enabled", &TTimer::SetEnabled),
                               Custom<TTimer>("Interval", SetTimerInterval)},
                              {Event("OnTimer", &TTimer::SetOnTimer)}};
  return info;
}

// Nothing starts here: the timer is enabled at 1000 ms but has no handler yet. A form description
// binds events last, so its timers start only then.
TTimer::TTimer(TComponent* owner)
    : TComponent(owner),
      peer_(Hooks().makeTimer ? Hooks().makeTimer(*this) : WidgetSet::Current().CreateTimer(*this)) {}

TTimer::~TTimer() { peer_->Stop(); }

bool TTimer::ShouldRun() const { return enabled_ && interval_ > 0 && static_cast<bool>(onTimer_); }

void TTimer::Restart() {
  // Stopping first makes a change from 1000 to 200 ms count a full 200 ms from now. If the start
  // below is refused, running_ is already false.
  peer_->Stop();
  running_ = false;
  if (!ShouldRun()) return;
  if (!peer_->Start(interval_)) {
    // A refused timer leaves the timer off, so that switching it on again
    // asks the system again.
    enabled_ = false;
    throw EOutOfResources("Not enough timers available");
  }
  running_ = true;
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Tick() {
  // A tick that arrives after the timer was stopped is dropped. A handler that fails does not stop
  // the timer.
  if (Running()) InvokeGuarded(onTimer_, this);
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  // Only a change between "nothing to call" and "something to call" touches
  // the system timer; a running period goes on.
  if (ShouldRun() != Running()) Restart();
}

// ---------------------------------------------------------------------------
// TImage

struct ImageProperties {
  static void PictureData(TImage& image, const std::string& name, const PropValue& value) {
    if (value.kind != PropValue::Kind::Bytes) props::ThrowBadValue(name, value);
    image.picture_->Bitmap()->LoadFromBytes(value.bytes);
    image.picture_->Changed();
  }
  // One body serves four properties: <&S::width, true> writes largest_.width, so a MaxWidth of -5
  // is stored as 0.
  template <int peers::Size::*dimension, bool largest>
  static void Constraint(TImage& image, const std::string& name, const PropValue& value) {
    const int size = props::IntValue(name, value);
    // 0 (or less) is no limit for a largest size, and nothing for a smallest.
    (largest ? image.largest_ : image.smallest_).*dimension = std::max(0, size);
    image.SetSizeLimits(image.smallest_, image.largest_);
  }
};

const ClassInfo& TImage::StaticClass() {
  using namespace props;
  using S = peers::Size;
  static const ClassInfo info{
      "TImage",
      &TControl::StaticClass(),
      &CreateComponent<TImage>,
      {Custom<TImage>("Picture.Data", ImageProperties::PictureData),
       Custom<TImage>("Constraints.MinWidth", ImageProperties::Constraint<&S::width, false>),
       Custom<TImage>("Constraints.MinHeight", ImageProperties::Constraint<&S::height, false>),
       Custom<TImage>("Constraints.MaxWidth", ImageProperties::Constraint<&S::width, true>),
       Custom<TImage>("Constraints.MaxHeight", ImageProperties::Constraint<&S::height, true>)},
      {}};
  return info;
}

TImage::TImage(TComponent* owner) : TControl(owner), picture_(std::make_unique<TPicture>()) {
  auto peer = WidgetSet::Current().CreateImage();
  // The raw pointer is taken before SetPeer receives ownership, as the local is empty after the
  // move.
  image_ = peer.get();
  SetPeer(std::move(peer));
  image_->ShowImage(IndexedImageOf(*picture_->Bitmap()));
  picture_->OnChange = [this] { image_->ShowImage(IndexedImageOf(*picture_->Bitmap())); };
}

// The callback captures this, so it is cleared before the members are destroyed.
TImage::~TImage() { picture_->OnChange = nullptr; }

namespace {

// The classes of this unit that a window description can name.
[[maybe_unused]] const bool kRegistered = (RegisterClasses({&TTimer::StaticClass(), &TImage::StaticClass()}), true);

}  // namespace

}  // namespace vcl
