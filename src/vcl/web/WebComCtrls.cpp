// The track bar on the page: an <input type=range>, its tick marks a
// <datalist> of the positions.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

class WebTrackBar : public WebControl, public TrackBarPeer {
 public:
  explicit WebTrackBar(TrackBarSink& sink) : WebControl(Make("input", "varnick-control")), sink_(sink) {
    SetText(Outer(), "type", "range");
    SetNumber(Outer(), "step", 1);
    Listen("keydown pointerdown pointerup input change wheel mousedown");
  }
  void SetRange(const TrackBarState& state) override {
    state_ = state;
    SetNumber(Outer(), "min", state.min);
    SetNumber(Outer(), "max", state.max);
    SetNumber(Outer(), "value", state.position);
    ShowTicks();
  }
  void SetTicks(const TickState& ticks) override {
    ticks_ = ticks;
    ShowTicks();
  }
  void HandleEvent(const std::string& type, const val& event) override {
    WebControl::HandleEvent(type, event);
    if (type == "keydown") {
      // The desktop's keys: a line for an arrow, a page for Page Up and
      // Down (Page Up towards the minimum, as on Windows), the ends for
      // Home and End; the component takes the step.
      const std::string key = event["key"].as<std::string>();
      std::optional<std::pair<ScrollAction, int>> step;
      if (key == "ArrowRight" || key == "ArrowDown") step = {ScrollAction::LineStep, 1};
      if (key == "ArrowLeft" || key == "ArrowUp") step = {ScrollAction::LineStep, -1};
      if (key == "PageDown") step = {ScrollAction::PageStep, 1};
      if (key == "PageUp") step = {ScrollAction::PageStep, -1};
      if (key == "Home") step = {ScrollAction::ToEnd, -1};
      if (key == "End") step = {ScrollAction::ToEnd, 1};
      if (!step) return;
      event.call<void>("preventDefault");
      sink_.UserStepped(step->first, step->second);
    } else if (type == "pointerdown" && event["button"].as<int>() == 0) {
      if (OnThumb(event["offsetX"].as<double>())) {
        dragging_ = true;
        return;
      }
      // A click beside the thumb moves it a page towards the click.
      event.call<void>("preventDefault");
      Outer().call<void>("focus");
      sink_.UserStepped(ScrollAction::PageStep, event["offsetX"].as<double>() > ThumbCentre() ? 1 : -1);
    } else if (type == "input") {
      const int position = Outer()["valueAsNumber"].as<int>();
      if (position != state_.position || dragging_) {
        state_.position = position;
        sink_.UserScrolled(ScrollAction::Drag, position);
      }
    } else if (type == "change" || (type == "pointerup" && dragging_)) {
      if (!dragging_) return;
      dragging_ = false;
      sink_.UserScrolled(ScrollAction::DragEnd, state_.position);
    } else if (type == "wheel") {
      event.call<void>("preventDefault");
      sink_.UserStepped(ScrollAction::Wheel, event["deltaY"].as<double>() > 0 ? 1 : -1);
    }
  }

 private:
  // Where the thumb's middle is, in pixels from the element's left edge;
  // Chromium's thumb is 16 pixels wide and runs the whole width.
  double ThumbCentre() const {
    const double width = Outer()["clientWidth"].as<double>();
    const double span = std::max(1, state_.max - state_.min);
    return 8 + (width - 16) * (state_.position - state_.min) / span;
  }
  bool OnThumb(double x) const { return std::abs(x - ThumbCentre()) <= 8; }
  void ShowTicks() {
    // The tick marks as the browser draws them: a list of the positions.
    if (list_.isUndefined()) {
      list_ = Make("datalist");
      const std::string listId = "varnick-ticks-" + std::to_string(Id());
      SetText(list_, "id", listId);
      Append(Document()["body"], list_);
      SetAttribute(Outer(), "list", listId);
    }
    SetText(list_, "textContent", std::string());
    if (ticks_.marks == TickMarks::None || ticks_.frequency <= 0) return;
    const long long count = (static_cast<long long>(state_.max) - state_.min) / ticks_.frequency;
    if (count > 200) return;  // too dense to be told apart
    for (long long k = 0; k <= count; ++k) {
      val option = Make("option");
      SetNumber(option, "value", static_cast<double>(state_.min + k * ticks_.frequency));
      Append(list_, option);
    }
  }

  TrackBarSink& sink_;
  TrackBarState state_;
  TickState ticks_;
  val list_ = val::undefined();
  bool dragging_ = false;
};

}  // namespace

std::unique_ptr<TrackBarPeer> MakeTrackBar(TrackBarSink& sink) { return std::make_unique<WebTrackBar>(sink); }

}  // namespace vcl::web
