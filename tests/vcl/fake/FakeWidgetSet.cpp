/*
 * Plays the native side of the widget set in memory, so that tests can act as the user and read
 * back what was shown. User actions go through a control's sink, and the fake control then keeps
 * what the sink answers. Focus, posted calls, dialog scripts and the application's sink live in
 * the one FakeWidgetSet instance, which the peers reach through Instance(). Dialog answers must be
 * queued before the dialog runs, since it returns at once.
 */
#include "fake/FakeWidgetSet.h"

#include <algorithm>

#include "vcl/Text.h"

namespace fake {

void FakeControl::SetFocus(bool byAccessKey) {
  FakeWidgetSet::Instance().focus = this;
  focusedByAccessKey = byAccessKey;
}

void FakeEdit::UserSets(const std::string& t, std::optional<std::size_t> at) {
  const EditAnswer answer = sink.UserEdited(t, at ? *at : vcl::text::CharacterCount(t));
  text = answer.text;
  caret = answer.caret;
}

// The position is clamped before it is reported: with a range of 0 to 10, a move to 15 reaches the
// sink as 10. A move that changes nothing still counts and is still reported.
void FakeTrackBar::UserMoves(ScrollAction action, int position) {
  state.position = std::clamp(position, state.min, state.max);
  ++notifications;
  sink.UserScrolled(action, state.position);
}

Size FakeLabel::TextExtent(const std::string& text) const {
  std::size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ü" is C3 BC, BC is
  // skipped, so it measures 6 pixels, not 12.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  // The font's height, or that of the nearest parent that sets one.
  int height = 10;
  for (const FakeControl* c = this; c; c = dynamic_cast<const FakeControl*>(c->parent)) {
    if (c->font.height) {
      height = *c->font.height;
      break;
    }
  }
  return {static_cast<int>(characters) * 6, height + 3};
}

void FakeForm::SetVisible(bool v) {
  // A window that comes up tells its form first.
  if (v && !visible) sink.AboutToShow();
  FakeControl::SetVisible(v);
}

// The flags are cleared before the sink hears of it, so code run by Closed() already finds the
// window hidden and inactive.
void FakeForm::Close() {
  visible = false;
  active = false;
  sink.Closed();
}

namespace {

class FakeApplication : public ApplicationPeer {
 public:
  explicit FakeApplication(ApplicationSink& sink) { FakeWidgetSet::Instance().application = &sink; }
  ~FakeApplication() override { FakeWidgetSet::Instance().application = nullptr; }
  void SetTitle(const std::string& t) override { FakeWidgetSet::Instance().applicationTitle = t; }
  bool SetIcon(const IndexedImage& i) override {
    icon = i;
    return true;
  }
  void Run() override { running = true; }
  void Terminate() override { running = false; }
  void Post(std::function<void()> call) override { FakeWidgetSet::Instance().posted.push_back(std::move(call)); }
  void ProcessMessages() override {
    auto& set = FakeWidgetSet::Instance();
    while (!set.posted.empty()) {
      // Taken off the queue before it runs, so the call may itself post more; those run in this
      // same loop.
      const std::function<void()> call = std::move(set.posted.front());
      set.posted.pop_front();
      set.Deliver(call);
    }
  }
  IndexedImage icon;
  bool running = false;
};

}  // namespace

// A fake set has no clock of its own: its timers never tick. The tests run
// timers on their own clock (Hooks().makeTimer).
struct IdleTimer : TimerPeer {
  bool Start(unsigned) override { return true; }
  void Stop() override {}
};

FakeWidgetSet& FakeWidgetSet::Instance() {
  static FakeWidgetSet widgetSet;
  return widgetSet;
}

std::unique_ptr<ApplicationPeer> FakeWidgetSet::CreateApplication(ApplicationSink& sink) {
  return std::make_unique<FakeApplication>(sink);
}

std::unique_ptr<TimerPeer> FakeWidgetSet::CreateTimer(TimerSink&) { return std::make_unique<IdleTimer>(); }

void FakeWidgetSet::Deliver(const std::function<void()>& event) {
  try {
    event();
  } catch (...) {
    // Called inside the catch block, so the exception is still current for the handler. With no
    // application the failure is swallowed.
    if (application) application->HandleException();
  }
}

// Each queued entry serves one dialog. For {missing, fine}, a warning about the first is recorded
// and the second is returned; if every path is refused, the dialog counts as cancelled.
std::optional<FileDialogChoice> FakeWidgetSet::RunFileDialog(const FileDialogSetup& setup, FileDialogSink& sink) {
  lastFileDialog = setup;
  fileDialogWarnings.clear();
  if (fileDialogAnswers.empty()) return std::nullopt;
  const std::vector<std::string> typed = fileDialogAnswers.front();
  fileDialogAnswers.pop_front();
  for (const std::string& path : typed) {
    if (std::optional<std::string> warning = sink.CheckChoice(path)) {
      fileDialogWarnings.push_back(*warning);
      continue;
    }
    return FileDialogChoice{path, setup.filterIndex};
  }
  return std::nullopt;
}

BoxAnswer FakeWidgetSet::RunMessageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                       bool yesNo) {
  boxes.push_back({text, caption, icon, yesNo});
  if (boxAnswers.empty()) return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  const BoxAnswer answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

}  // namespace fake

vcl::peers::WidgetSet& vcl::peers::WidgetSet::Current() { return fake::FakeWidgetSet::Instance(); }
