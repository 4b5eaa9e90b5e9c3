// The slider's peer.
#pragma once

#include "vcl/peers/Peer.h"

namespace vcl::peers {

// What the user did to the slider.
enum class ScrollAction {
  LineStep,  // an arrow key or a held arrow button
  PageStep,  // Page Up/Down, or a click beside the thumb
  ToEnd,     // Home or End
  Drag,      // each move of the thumb while it is dragged
  DragEnd,   // the thumb let go
  Wheel,     // the mouse wheel
};

class TrackBarSink {
 public:
  // The user scrolled; the slider shows `position` now.
  virtual void UserScrolled(ScrollAction action, int position) = 0;
  // The user asked a slider that takes no steps of its own (a range input
  // of a page) for a step: `direction` lines (LineStep, Wheel) or pages
  // (PageStep) towards the maximum, or the minimum when negative, or the end
  // on that side (ToEnd). The component moves the slider and shows it.
  virtual void UserStepped(ScrollAction action, int direction) = 0;

 protected:
  ~TrackBarSink() = default;
};

enum class TickMarks { BottomRight, TopLeft, Both, None };

struct TrackBarState {
  int min = 0;
  int max = 10;
  int position = 0;
  int lineSize = 1;
  int pageSize = 2;
  bool operator==(const TrackBarState&) const = default;
};

struct TickState {
  bool vertical = false;
  TickMarks marks = TickMarks::BottomRight;
  // Positions between two tick marks that are drawn.
  int frequency = 1;
  bool operator==(const TickState&) const = default;
};

class TrackBarPeer : public virtual ControlPeer {
 public:
  virtual void SetRange(const TrackBarState& state) = 0;
  virtual void SetTicks(const TickState& ticks) = 0;
};

}  // namespace vcl::peers
