// The slider.
//  - TTrackBar clamps Position into Min..Max whenever Position or Max is set
//    (a Max below Min is ignored) and raises OnChange inside the setter
//    exactly when Position ends up different; every scroll action of the
//    user (a key, a click beside the thumb, each move of a drag and its end,
//    the wheel) takes the new position and raises OnChange, even when the
//    position is unchanged.
#pragma once

#include "vcl/Controls.h"
#include "vcl/peers/TrackBarPeer.h"

namespace vcl {

enum class TTrackBarOrientation { trHorizontal, trVertical };
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum class TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TWinControl, public peers::TrackBarSink {
 public:
  explicit TTrackBar(TComponent* owner);
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }
  TNotifyEvent OnChange;
  int Min() const { return range_.min; }
  int Max() const { return range_.max; }
  int Position() const { return range_.position; }
  void SetMin(int value);
  void SetMax(int value);
  void SetPosition(int value);
  // How far an arrow key moves the slider, and how far Page Up, Page Down
  // and a click beside the thumb move it; below 1 counts as 1.
  int LineSize() const { return range_.lineSize; }
  void SetLineSize(int size);
  int PageSize() const { return range_.pageSize; }
  void SetPageSize(int size);
  // The distance between two tick marks; below 1 counts as 1. Ticks are
  // drawn one every Frequency positions while they stand at least
  // kTickSpacing pixels apart; beyond that they are thinned evenly (every
  // n-th of them), so that drawing the slider costs the same whatever its
  // range.
  int Frequency() const { return frequency_; }
  static constexpr int kTickSpacing = 4;
  // The positions between two ticks as drawn.
  int TickInterval() const;
  void SetFrequency(int frequency);
  void SetOrientation(TTrackBarOrientation orientation);
  void SetTickMarks(TTickMark marks);
  void SetTickStyle(TTickStyle style);

  // From the peer.
  void UserScrolled(peers::ScrollAction action, int position) override;
  void UserStepped(peers::ScrollAction action, int direction) override;

 protected:
  void BoundsChanged() override { MirrorTicks(); }

 private:
  // Changes Min, Max and Position in one go, clamping Position; raises
  // OnChange when Position ends up different.
  void SetRange(int min, int max, int position);
  void MirrorTicks();

  peers::TrackBarPeer* bar_ = nullptr;
  peers::TrackBarState range_;
  int frequency_ = 1;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
  TTickMark marks_ = TTickMark::tmBottomRight;
  TTickStyle style_ = TTickStyle::tsAuto;
  peers::TickState shownTicks_;
  bool ticksShown_ = false;
};

}  // namespace vcl
