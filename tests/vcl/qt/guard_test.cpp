// The failure guard around every handler, and the standard exception box.
#include "vcl/qt/QtWidgetSet.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

#include <stdexcept>

#include "vcl_test_support.h"

namespace {

using namespace vcl;
using vcl_testing::MakeForm;
using vcl_testing::ShowActive;

// Follows a failure from the handler that throws it to the message box. InvokeGuarded catches what
// a handler throws, ExceptionBoxText completes the message, and the tests read the outcome from
// boxes. The first tests call these functions directly with tables of cases; later ones go through
// clicks, keys, setters, timer ticks, menu commands and Qt's event delivery. One group has
// handlers replace themselves while they run. The expected caption is the title that main gives
// the application before the tests start.
struct FullStopCase {
  const char* message;
  const char* shown;
};

class FullStop : public ::testing::TestWithParam<FullStopCase> {};

// The rule compares the last character with '.', which is 46, and knows nothing of punctuation.
// '?' is 63 and gets a stop, so "Why?" becomes "Why?."; '!' is 33 and ')' is 41, so they get none.
// An empty message stays empty.
TEST_P(FullStop, IsAddedAfterACharacterAboveTheFullStop) {
  EXPECT_EQ(ExceptionBoxText(GetParam().message), GetParam().shown);
}

// The last case ends in byte 0xE9, which must count as 233. Compared as a signed char it would be
// -23, below the full stop, and nothing would be added.
INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    ::testing::Values(FullStopCase{"Cannot create file /x/y", "Cannot create file /x/y."},
                      FullStopCase{"Stream write error", "Stream write error."},
                      FullStopCase{"Not enough timers available", "Not enough timers available."},
                      FullStopCase{"Already ends.", "Already ends."}, FullStopCase{"Wow!", "Wow!"},
                      FullStopCase{"(aside)", "(aside)"}, FullStopCase{"Trailing blank ", "Trailing blank "},
                      FullStopCase{"", ""}, FullStopCase{"Colon:", "Colon:."}, FullStopCase{"Why?", "Why?."},
                      FullStopCase{"Frame 9", "Frame 9."}, FullStopCase{"/x/", "/x/."},  // '/' is 47
                      FullStopCase{"dash-", "dash-"},                                  // '-' is 45
                      FullStopCase{"comma,", "comma,"}, FullStopCase{"caf\xE9", "caf\xE9."}));

class Guard : public vcl_testing::VclTest {};

// A way to fail and the text the box should then show, with the full stop rule already applied.
struct FailureCase {
  const char* name;
  std::function<void()> raise;
  const char* text;
};

class GuardedFailures : public Guard, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GuardedFailures, EndTheHandlerAndReachTheExceptionBox) {
  const FailureCase& c = GetParam();
  // The first flag proves that the handler was entered, the second that the exception ended it at
  // the throw.
  bool before = false, after = false;
  InvokeGuarded(
      [&](TObject*) {
        before = true;
        c.raise();
        after = true;
      },
      nullptr);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  // Fatal on failure, since boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, c.text);
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
}

// The thrown int carries no message, so its box appears with an empty text, to which no full stop
// is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedFailures,
    ::testing::Values(
        FailureCase{"CreateError", [] { throw EFCreateError("Cannot create file /x/y"); }, "Cannot create file /x/y."},
        FailureCase{"WriteError", [] { throw EWriteError("Stream write error"); }, "Stream write error."},
        FailureCase{"OutOfResources", [] { throw EOutOfResources("Not enough timers available"); },
                    "Not enough timers available."},
        FailureCase{"OtherStdException", [] { throw std::runtime_error("disk on fire"); }, "disk on fire."},
        FailureCase{"UnknownFailure", [] { throw 42; }, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Guard, NoHandlerNoBox) {
  // An empty event is passed over, not called and then reported as a failure.
  InvokeGuarded(TNotifyEvent{}, nullptr);
  InvokeGuarded([](TObject*) {}, nullptr);
  EXPECT_TRUE(boxes.empty());
}

// A handler that rebinds its own event while it runs, then goes on to use
// what it captured, as a command that hands its event to another might.
struct RebindCase {
  const char* name;
  // The name under which SetEvent binds the handler; it has to be an event of the component that
  // make returns.
  const char* event;
  // Creates the component with the form as its owner, so the test keeps a plain pointer and does
  // not delete it.
  std::function<TComponent*(TForm& form)> make;
  // Must raise the event once per call, because the test counts one handler run for each.
  std::function<void(TComponent& component)> raise;
};

class HandlerRebindingItself : public Guard, public ::testing::WithParamInterface<RebindCase> {};

TEST_P(HandlerRebindingItself, RunsToItsEndAndTheNewHandlerTakesTheNextEvent) {
  const RebindCase& c = GetParam();
  auto form = MakeForm();
  TComponent* component = c.make(*form);
  // Too long to sit inside the handler object itself: a handler destroyed
  // under its own call would read freed memory here.
  const std::string captured(200, 'x');
  std::string seen;
  int replacementRuns = 0;
  // The captured text and the event's name are copies that live inside the handler, while seen and
  // replacementRuns are reached by reference. The SetEvent call below therefore replaces the very
  // object that holds the strings in use.
  component->SetEvent(c.event, [&, captured, component, event = std::string(c.event)](TObject*) {
    component->SetEvent(event, [&](TObject*) { ++replacementRuns; });
    // Reading the capture after the rebinding is the point of the test: the running handler must
    // outlive its replacement.
    seen = captured;
  });

  // This call runs the old handler to its end, so the replacement has not run yet; the second call
  // runs only the replacement.
  c.raise(*component);
  EXPECT_EQ(seen, captured);
  EXPECT_EQ(replacementRuns, 0);
  c.raise(*component);
  EXPECT_EQ(replacementRuns, 1);
  EXPECT_TRUE(boxes.empty());
}

// Creates a control that the form both owns and parents. The menu item and the timer have no
// parent to set and are made by lambdas of their own.
template <class T>
TComponent* Placed(TForm& form) {
  auto* control = new T(&form);
  control->SetParent(&form);
  return control;
}

INSTANTIATE_TEST_SUITE_P(
    Components, HandlerRebindingItself,
    ::testing::Values(
        RebindCase{"ButtonClick", "OnClick", Placed<TButton>,
                   [](TComponent& c) { static_cast<TButton&>(c).Click(); }},
        RebindCase{"CheckBoxSetter", "OnClick", Placed<TCheckBox>,
                   [](TComponent& c) {
                     auto& box = static_cast<TCheckBox&>(c);
                     // Toggled, not set to a fixed value, so that both calls of raise change the
                     // state.
                     box.SetChecked(!box.Checked());
                   }},
        RebindCase{"TrackBarSetter", "OnChange", Placed<TTrackBar>,
                   [](TComponent& c) {
                     auto& bar = static_cast<TTrackBar&>(c);
                     // One step further at each call, so that the second call is a change as well.
                     bar.SetPosition(bar.Position() + 1);
                   }},
        RebindCase{"MenuItem", "OnClick", [](TForm& form) -> TComponent* { return new TMenuItem(&form); },
                   [](TComponent& c) { static_cast<TMenuItem&>(c).Click(); }},
        RebindCase{"TimerTick", "OnTimer", [](TForm& form) -> TComponent* { return new TTimer(&form); },
                   [](TComponent& c) { static_cast<TTimer&>(c).Tick(); }}),
    [](const ::testing::TestParamInfo<RebindCase>& info) { return std::string(info.param.name); });

TEST_F(Guard, FailureInAButtonHandlerLeavesTheWindowUsable) {
  auto form = MakeForm();
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 40, 60, 25);
  button->SetCaption("&Save BMP");
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 100, 21);
  ShowActive(*form);
  int runs = 0;
  std::string status;
  button->OnClick = [&](TObject*) {
    ++runs;
    status = "started";
    // Only the first run fails; later ones reach "done", which shows that the handler is still
    // bound after its failure.
    if (runs == 1) throw EFCreateError("Cannot create file /no/such/dir/x.bmp");
    status = "done";
  };

  QTest::mouseClick(vcl::qt::WidgetOf(*button), Qt::LeftButton);
  EXPECT_EQ(status, "started");  // what ran before the failure stays done
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create file /no/such/dir/x.bmp.");

  // The loop goes on: the same button, other controls, the keyboard.
  QTest::mouseClick(vcl::qt::WidgetOf(*button), Qt::LeftButton);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(status, "done");
  vcl::qt::WidgetOf(*edit)->setFocus();
  QTest::keyClicks(vcl::qt::WidgetOf(*edit), "ok");
  EXPECT_EQ(edit->Text(), "ok");
  // Alt+S is the access key from "&Save BMP". Pressed in the edit box, it runs the button's
  // handler a third time, without a new box.
  QTest::keyClick(vcl::qt::WidgetOf(*edit), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Guard, FailureInsideASetterEventStaysInsideTheSetter) {
  auto form = MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  box->OnClick = [](TObject*) { throw EOutOfResources("Not enough timers available"); };
  // The setter calls the handler before it returns, so an unguarded exception would come out here,
  // in the code that set the property.
  EXPECT_NO_THROW(box->SetChecked(true));
  // The new state stays although the handler failed.
  EXPECT_TRUE(box->Checked());
  ASSERT_EQ(boxes.size(), 1u);

  auto* bar = new TTrackBar(form.get());
  bar->SetParent(form.get());
  bar->OnChange = [](TObject*) { throw std::runtime_error("frame read"); };
  EXPECT_NO_THROW(bar->SetPosition(3));
  EXPECT_EQ(bar->Position(), 3);
  // Boxes add up within a test: the check box left the first, so the slider's is at index 1.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "frame read.");
}

TEST_F(Guard, FailureInATimerTickOrMenuCommandIsShown) {
  TTimer timer(nullptr);
  timer.SetEnabled(false);
  timer.SetOnTimer([](TObject*) { throw EWriteError("Stream write error"); });
  timer.SetEnabled(true);
  // Called directly, so the test does not wait for time to pass.
  timer.Tick();
  EXPECT_TRUE(timer.Running());  // the ticks go on

  TMainMenu menu(nullptr);
  // Declared after the menu and therefore destroyed before it.
  TMenuItem item(nullptr);
  menu.Add(&item);
  item.OnClick = [](TObject*) { throw Exception("About failed"); };
  item.Click();

  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Stream write error.");
  EXPECT_EQ(boxes[1].text, "About failed.");
}

TEST_F(Guard, ExceptionBoxHasTheApplicationTitleAndTheErrorIcon) {
  ASSERT_NE(Application, nullptr);
  EXPECT_EQ(Application->Title(), "Varnick");
  Application->ShowException(Exception("Stream write error"));
  Application->ShowException(Exception("Done."));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Stream write error.");
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(boxes[1].text, "Done.");
}

TEST_F(Guard, HandleExceptionShowsTheFailureInFlightOnly) {
  // Without a current exception there is nothing to show. A bare rethrow in this state would end
  // the program through std::terminate.
  Application->HandleException();  // nothing in flight
  EXPECT_TRUE(boxes.empty());
  try {
    throw EFCreateError("Cannot create file a");
  } catch (...) {
    // Has to be called inside the catch block, where the exception is still the current one.
    Application->HandleException();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create file a.");
}

TEST_F(Guard, ABoxThatFailsItselfLeavesTheMessageOnTheTerminal) {
  std::vector<std::string> asked;
  // Notes the request and then fails, so that a second exception arises while the first is being
  // handled.
  Hooks().messageBox = [&](const AnsiString& text, const AnsiString&, unsigned) -> int {
    asked.push_back(text);
    throw std::runtime_error("no display");
  };
  ::testing::internal::CaptureStderr();
  // An escaping exception is only noted here and judged after the capture of stderr has ended.
  bool escaped = false;
  try {
    InvokeGuarded([](TObject*) { throw Exception("Stream write error"); }, nullptr);
  } catch (...) {
    escaped = true;
  }
  const std::string terminal = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(escaped);
  // The box was asked for once, and the terminal got the same completed text plus a line end. The
  // second failure's "no display" appears in neither.
  EXPECT_EQ(asked, std::vector<std::string>{"Stream write error."});
  EXPECT_EQ(terminal, "Stream write error.\n");
}

// An object whose event handling fails outside of any handler's guard.
struct Failing : QObject {
  // Fails for the User event alone; other events take QObject's normal path.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw Exception("Event failed");
    return QObject::event(event);
  }
};

TEST_F(Guard, FailureEscapingQtEventHandlingEndsAtTheBoxToo) {
  Failing failing;
  QEvent event(QEvent::User);
  // sendEvent delivers within the call, so an exception that got through would surface here. The
  // test itself puts no InvokeGuarded around the delivery.
  EXPECT_NO_THROW(QCoreApplication::sendEvent(&failing, &event));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Event failed.");
}

}  // namespace
