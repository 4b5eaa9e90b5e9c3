// The failure guard around every handler, and the standard exception box.
#include <stdexcept>

#include "driver.h"

namespace {

using namespace vcl;
using vcl_rules::MakeForm;
using vcl_rules::Place;

// One message of an exception and the text the box must show for it. The cases differ only in
// their last character, because that character decides whether a full stop is added.
struct FullStopCase {
  const char* message;
  const char* shown;
};

class FullStop : public ::testing::TestWithParam<FullStopCase> {};

// The rule compares character codes: a last character above '.' (46) gains a full stop, any other
// is left alone. So '9' (57), ':' (58) and '?' (63) gain one, while '!' (33), ')' (41), a blank
// (32) and '.' itself do not. An empty message has no last character and stays empty.
TEST_P(FullStop, IsAddedAfterACharacterAboveTheFullStop) {
  EXPECT_EQ(ExceptionBoxText(GetParam().message), GetParam().shown);
}

// The last case ends in byte 0xE9, which is 233 as an unsigned value but -23 as a signed char. It
// gains its full stop only if the comparison treats the byte as unsigned.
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

class Guard : public vcl_rules::RuleTest {};

struct FailureCase {
  const char* name;
  // Throws the failure when called. It runs inside the handler under test, so whatever it throws
  // starts from there.
  std::function<void()> raise;
  const char* text;
};

// Each way a handler is reached: the user's action through the widget set,
// a setter, a tick of the system timer, a menu command.
struct Route {
  const char* name;
  // Binds the given handler to a new component and then sets off its event exactly once. The tests
  // count handler runs and expect one, so a route that notified twice would fail them.
  std::function<void(vcl_rules::Driver&, TForm&, const TNotifyEvent&)> raise;
};

const Route kRoutes[] = {
    {"ButtonClicked",
     [](vcl_rules::Driver& d, TForm& form, const TNotifyEvent& h) {
       auto* button = Place<TButton>(form);
       button->OnClick = h;
       d.Click(*button);
     }},
    {"CheckBoxSetter",
     [](vcl_rules::Driver&, TForm& form, const TNotifyEvent& h) {
       auto* box = Place<TCheckBox>(form);
       box->OnClick = h;
       // The setter raises OnClick by itself, so this route needs no input from the driver.
       box->SetChecked(true);
     }},
    {"TrackBarScrolled",
     [](vcl_rules::Driver& d, TForm& form, const TNotifyEvent& h) {
       auto* bar = Place<TTrackBar>(form);
       bar->OnChange = h;
       // One notification on every widget set: the thumb dragged a step.
       d.DragThumb(*bar, 1, false);
     }},
    {"TimerTick",
     [](vcl_rules::Driver&, TForm& form, const TNotifyEvent& h) {
       auto* timer = new TTimer(&form);
       // The interval equals the step the clock is advanced below, which gives exactly one tick.
       // The test clock moves only when told to, so nothing waits for real time.
       timer->SetInterval(10);
       timer->SetOnTimer(h);
       vcl_testing::TestClock::Advance(10);
     }},
    {"MenuCommand",
     [](vcl_rules::Driver& d, TForm& form, const TNotifyEvent& h) {
       auto* item = new TMenuItem(&form);
       item->OnClick = h;
       d.ChooseMenuItem(*item);
     }},
};

// Three exception classes of the library, one plain standard exception and one value that is no
// exception object at all. The int carries no message, so its box is still expected but with empty
// text, which by the full stop rule stays empty.
const FailureCase kFailures[] = {
    {"CreateError", [] { throw EFCreateError("Cannot create file /x/y"); }, "Cannot create file /x/y."},
    {"WriteError", [] { throw EWriteError("Stream write error"); }, "Stream write error."},
    {"OutOfResources", [] { throw EOutOfResources("Not enough timers available"); }, "Not enough timers available."},
    {"OtherStdException", [] { throw std::runtime_error("disk on fire"); }, "disk on fire."},
    {"UnknownFailure", [] { throw 42; }, ""},
};

// The fixture already brings in the googletest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class GuardedFailures : public Guard, public ::testing::WithParamInterface<std::tuple<Route, FailureCase>> {};

TEST_P(GuardedFailures, EndTheHandlerAndReachTheExceptionBoxOnce) {
  const auto& [route, failure] = GetParam();
  auto form = MakeForm();
  int before = 0, after = 0;
  // The handler counts on both sides of the throw: the first count shows that the event really
  // arrived, the second would show that the handler went on after its failure.
  route.raise(driver, *form, [&, raise = failure.raise](TObject*) {
    ++before;
    raise();
    ++after;
  });
  // Getting here at all means that the route returned normally: a failure that escaped the
  // dispatch would have ended the test above.
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, failure.text);
  EXPECT_EQ(boxes[0].caption, "Varnick");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
}

// Five routes with five failures make 25 tests. The joined names, such as
// ButtonClickedCreateError, have to be unique and made of letters and digits for googletest to
// accept them.
INSTANTIATE_TEST_SUITE_P(Cases, GuardedFailures, ::testing::Combine(::testing::ValuesIn(kRoutes), ::testing::ValuesIn(kFailures)),
                         [](const ::testing::TestParamInfo<std::tuple<Route, FailureCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// An unset event, a handler that returns normally and a click on a button without a handler must
// all pass in silence: only a thrown failure may lead to a box.
TEST_F(Guard, NoHandlerNoBox) {
  InvokeGuarded(TNotifyEvent{}, nullptr);
  InvokeGuarded([](TObject*) {}, nullptr);
  auto form = MakeForm();
  auto* button = Place<TButton>(*form);
  driver.Click(*button);
  EXPECT_TRUE(boxes.empty());
}

// A handler that rebinds its own event while it runs, then goes on to use
// what it captured, as a command that hands its event to another might.
struct RebindCase {
  const char* name;
  // The name by which SetEvent binds the handler. It must be an event of the component that make
  // returns.
  const char* event;
  std::function<TComponent*(TForm& form)> make;
  // Called twice on the same component, so it has to cause a new notification each time. It may
  // cast the component down to its real type because make in the same case created it.
  std::function<void(vcl_rules::Driver&, TComponent& component)> raise;
};

class HandlerRebindingItself : public Guard, public ::testing::WithParamInterface<RebindCase> {};

// The first event runs the original handler, which installs its replacement and then reads its own
// captured string. The replacement must not run within that same event, so its count is 0 after
// the first raise and 1 after the second.
TEST_P(HandlerRebindingItself, RunsToItsEndAndTheNewHandlerTakesTheNextEvent) {
  const RebindCase& c = GetParam();
  auto form = MakeForm();
  TComponent* component = c.make(*form);
  // Too long to sit inside the handler object itself: a handler destroyed
  // under its own call would read freed memory here.
  const std::string captured(200, 'x');
  std::string seen;
  int replacementRuns = 0;
  // The string, the component and the event name are captured by value, so they live in the
  // handler object. The running handler must therefore outlast the SetEvent call that replaces it,
  // or the next line reads a destroyed capture.
  component->SetEvent(c.event, [&, captured, component, event = std::string(c.event)](TObject*) {
    component->SetEvent(event, [&](TObject*) { ++replacementRuns; });
    seen = captured;
  });

  c.raise(driver, *component);
  EXPECT_EQ(seen, captured);
  EXPECT_EQ(replacementRuns, 0);
  c.raise(driver, *component);
  EXPECT_EQ(replacementRuns, 1);
  EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Components, HandlerRebindingItself,
    ::testing::Values(
        RebindCase{"ButtonClick", "OnClick", [](TForm& f) -> TComponent* { return Place<TButton>(f); },
                   [](vcl_rules::Driver& d, TComponent& c) { d.Click(static_cast<TButton&>(c)); }},
        RebindCase{"CheckBoxSetter", "OnClick", [](TForm& f) -> TComponent* { return Place<TCheckBox>(f); },
                   [](vcl_rules::Driver&, TComponent& c) {
                     auto& box = static_cast<TCheckBox&>(c);
                     // Flipping the state makes each call a real change; setting true twice would
                     // leave the second call with nothing to change.
                     box.SetChecked(!box.Checked());
                   }},
        RebindCase{"TrackBarScroll", "OnChange", [](TForm& f) -> TComponent* { return Place<TTrackBar>(f); },
                   [](vcl_rules::Driver& d, TComponent& c) {
                     // One notification on every widget set: the thumb dragged a step.
                     auto& bar = static_cast<TTrackBar&>(c);
                     // The target is relative to the current position, so the second drag moves
                     // the thumb again instead of ending where it already stands.
                     d.DragThumb(bar, bar.Position() + 1, false);
                   }},
        RebindCase{"MenuItem", "OnClick", [](TForm& form) -> TComponent* { return new TMenuItem(&form); },
                   [](vcl_rules::Driver& d, TComponent& c) { d.ChooseMenuItem(static_cast<TMenuItem&>(c)); }},
        // The same events raised by code, which dispatches them otherwise.
        RebindCase{"ButtonClickMethod", "OnClick", [](TForm& f) -> TComponent* { return Place<TButton>(f); },
                   [](vcl_rules::Driver&, TComponent& c) { static_cast<TButton&>(c).Click(); }},
        RebindCase{"TrackBarSetter", "OnChange", [](TForm& f) -> TComponent* { return Place<TTrackBar>(f); },
                   [](vcl_rules::Driver&, TComponent& c) {
                     auto& bar = static_cast<TTrackBar&>(c);
                     bar.SetPosition(bar.Position() + 1);
                   }},
        RebindCase{"MenuItemClickMethod", "OnClick", [](TForm& form) -> TComponent* { return new TMenuItem(&form); },
                   [](vcl_rules::Driver&, TComponent& c) { static_cast<TMenuItem&>(c).Click(); }},
        RebindCase{"TimerTick", "OnTimer",
                   [](TForm& form) -> TComponent* {
                     auto* timer = new TTimer(&form);
                     // The handler is bound later through SetEvent, so only the interval is set
                     // here. Each raise advances the clock by the same 10 and so yields one tick.
                     timer->SetInterval(10);
                     return timer;
                   },
                   [](vcl_rules::Driver&, TComponent&) { vcl_testing::TestClock::Advance(10); }}),
    [](const ::testing::TestParamInfo<RebindCase>& info) { return std::string(info.param.name); });

TEST_F(Guard, FailureInAButtonHandlerLeavesTheWindowUsable) {
  auto form = MakeForm();
  auto* button = Place<TButton>(*form);
  // The ampersand makes S the access key, which the end of the test presses to click the button
  // from the keyboard.
  button->SetCaption("&Save BMP");
  auto* edit = Place<TEdit>(*form);
  driver.ShowActive(*form);
  int runs = 0;
  std::string status;
  button->OnClick = [&](TObject*) {
    ++runs;
    status = "started";
    // Only the first run fails. The second, by click, and the third, by access key, must reach the
    // end, and the box count must stay at one.
    if (runs == 1) throw EFCreateError("Cannot create file /no/such/dir/x.bmp");
    status = "done";
  };

  driver.Click(*button);
  EXPECT_EQ(status, "started");  // what ran before the failure stays done
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create file /no/such/dir/x.bmp.");

  // The same button, other controls, the keyboard all go on.
  driver.Click(*button);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(status, "done");
  driver.Type(*edit, "ok");
  EXPECT_EQ(edit->Text(), "ok");
  driver.PressAccessKey(*form, 'S');
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(boxes.size(), 1u);
}

// With no handler running, the setter is itself the outermost dispatch: it shows the box and
// returns normally to its caller. The new state is stored before the event is raised, so it
// survives the failure.
TEST_F(Guard, FailureInsideASetterEventStaysInsideTheSetter) {
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  box->OnClick = [](TObject*) { throw EOutOfResources("Not enough timers available"); };
  EXPECT_NO_THROW(box->SetChecked(true));
  EXPECT_TRUE(box->Checked());
  ASSERT_EQ(boxes.size(), 1u);

  auto* bar = Place<TTrackBar>(*form);
  bar->OnChange = [](TObject*) { throw std::runtime_error("frame read"); };
  EXPECT_NO_THROW(bar->SetPosition(3));
  EXPECT_EQ(bar->Position(), 3);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "frame read.");
}

// Click called from plain code acts as its own outermost dispatch, for a button and for a menu
// item alike. The two calls are separate dispatches, so each failure gets its own box.
TEST_F(Guard, FailureInAClickCalledByCodeOutsideAnyHandlerIsShownThere) {
  auto form = MakeForm();
  auto* button = Place<TButton>(*form);
  button->OnClick = [](TObject*) { throw EWriteError("Stream write error"); };
  TMainMenu menu(nullptr);
  TMenuItem item(nullptr);
  menu.Add(&item);
  item.OnClick = [](TObject*) { throw Exception("About failed"); };
  EXPECT_NO_THROW(button->Click());
  EXPECT_NO_THROW(item.Click());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Stream write error.");
  EXPECT_EQ(boxes[1].text, "About failed.");
}

// A failure inside an event that a setter (or Click) raises inside a handler
// unwinds through the setter to the outermost dispatch: the outer handler
// ends where it stands and the box is shown once.
struct Nested {
  const char* name;
  // Makes a component whose event fails, and returns how to raise that event from code.
  std::function<std::function<void()>(TForm&, const TNotifyEvent&)> make;
};

// Each entry binds the failing handler and returns a function that holds a bare pointer to the
// component, so that function may be called only while the component exists. The check box and
// track bar entries work from the current state, so that every call is a change.
const Nested kNested[] = {
    {"CheckBoxSetter",
     [](TForm& form, const TNotifyEvent& h) -> std::function<void()> {
       auto* box = Place<TCheckBox>(form);
       box->OnClick = h;
       return [box] { box->SetChecked(!box->Checked()); };
     }},
    {"TrackBarSetter",
     [](TForm& form, const TNotifyEvent& h) -> std::function<void()> {
       auto* bar = Place<TTrackBar>(form);
       bar->OnChange = h;
       return [bar] { bar->SetPosition(bar->Position() + 1); };
     }},
    {"ButtonClick",
     [](TForm& form, const TNotifyEvent& h) -> std::function<void()> {
       auto* button = Place<TButton>(form);
       button->OnClick = h;
       return [button] { button->Click(); };
     }},
    {"MenuItemClick",
     [](TForm& form, const TNotifyEvent& h) -> std::function<void()> {
       auto* item = new TMenuItem(&form);
       item->OnClick = h;
       return [item] { item->Click(); };
     }},
};

class NestedFailures : public Guard, public ::testing::WithParamInterface<std::tuple<Route, Nested>> {};

// The same setters that show a box when called on their own must let the failure pass here,
// because a dispatch is already under way around them. If the inner call caught it, outerAfter
// would become 1; if both levels showed it, there would be two boxes.
TEST_P(NestedFailures, UnwindToTheOutermostDispatchAndAreShownOnce) {
  const auto& [route, nested] = GetParam();
  auto form = MakeForm();
  int innerRuns = 0, outerBefore = 0, outerAfter = 0;
  // The inner component is made and bound before the route fires, since the outer handler calls
  // this function during the route's event.
  const std::function<void()> raise = nested.make(*form, [&](TObject*) {
    ++innerRuns;
    throw EOutOfResources("Not enough timers available");
  });
  route.raise(driver, *form, [&](TObject*) {
    ++outerBefore;
    raise();
    ++outerAfter;  // never reached: the failure ends the handler
  });
  EXPECT_EQ(innerRuns, 1);
  EXPECT_EQ(outerBefore, 1);
  EXPECT_EQ(outerAfter, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Not enough timers available.");
}

INSTANTIATE_TEST_SUITE_P(Cases, NestedFailures,
                         ::testing::Combine(::testing::ValuesIn(kRoutes), ::testing::ValuesIn(kNested)),
                         [](const ::testing::TestParamInfo<std::tuple<Route, Nested>>& info) {
                           return std::string(std::get<0>(info.param).name) + "Raising" + std::get<1>(info.param).name;
                         });

// The click runs the button's handler, which checks the box, whose handler moves the bar, whose
// handler throws. The failure passes through both setters, skips both flags and is shown once, at
// the click.
TEST_F(Guard, FailuresNestedTwoDeepReachTheOutermostDispatch) {
  auto form = MakeForm();
  auto* button = Place<TButton>(*form);
  auto* box = Place<TCheckBox>(*form);
  auto* bar = Place<TTrackBar>(*form);
  bool boxAfter = false, buttonAfter = false;
  bar->OnChange = [](TObject*) { throw std::runtime_error("frame read"); };
  box->OnClick = [&](TObject*) {
    bar->SetPosition(5);
    boxAfter = true;
  };
  button->OnClick = [&](TObject*) {
    box->SetChecked(true);
    buttonAfter = true;
  };
  driver.Click(*button);
  EXPECT_FALSE(boxAfter);
  EXPECT_FALSE(buttonAfter);
  EXPECT_TRUE(box->Checked());  // what the setters did before raising stays done
  EXPECT_EQ(bar->Position(), 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "frame read.");
}

TEST_F(Guard, CodeThatCatchesItselfIsTheOutermostDispatch) {
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  box->OnClick = [](TObject*) { throw Exception("Start-up failed"); };
  bool after = false;
  std::string caught;
  try {
    // While this object lives, a dispatch counts as under way, so the setter lets the failure
    // through to the catch below. Without it the setter would show the box itself and after would
    // become true.
    const TDispatchScope dispatch;
    box->SetChecked(true);
    after = true;
  } catch (const Exception& failure) {
    // The message arrives as it was thrown, without a full stop: that is added only to the text of
    // the box.
    caught = failure.Message();
  }
  EXPECT_FALSE(after);
  EXPECT_EQ(caught, "Start-up failed");
  EXPECT_TRUE(boxes.empty());  // the catch shows it, not the setter
}

TEST_F(Guard, TicksGoOnAfterAFailedOne) {
  TTimer timer(nullptr);
  timer.SetInterval(10);
  int ticks = 0;
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    throw EWriteError("Stream write error");
  });
  // Thirty units at an interval of 10 make three ticks. Each is a dispatch of its own, so each
  // failure ends only its own tick and shows its own box, and the timer keeps running.
  vcl_testing::TestClock::Advance(30);
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(boxes.size(), 3u);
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

  // Without the hook, the widget set's own box: an error box with one OK.
  Hooks().messageBox = nullptr;
  driver.AnswerBoxes({});
  Application->ShowException(Exception("Stream write error"));
  // With the hook cleared, the box goes to the widget set, so it is looked up through the driver
  // and not in boxes.
  const auto shown = driver.ShownBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Stream write error.");
  EXPECT_EQ(shown[0].caption, "Varnick");
  EXPECT_EQ(shown[0].icon, peers::BoxIcon::Error);
  EXPECT_FALSE(shown[0].yesNo);
}

// HandleException takes no argument and works on the exception currently being handled, so it has
// an effect only inside a catch block. Called outside one it must do nothing; a bare rethrow there
// would end the program.
TEST_F(Guard, HandleExceptionShowsTheFailureInFlightOnly) {
  Application->HandleException();  // nothing in flight
  EXPECT_TRUE(boxes.empty());
  try {
    throw EFCreateError("Cannot create file a");
  } catch (...) {
    Application->HandleException();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create file a.");
}

TEST_F(Guard, ABoxThatFailsItselfLeavesTheMessageOnTheTerminal) {
  std::vector<std::string> asked;
  // Stands in for a box that cannot be shown: it records the text it was asked for and then
  // throws, while the guard is already dealing with the first failure.
  Hooks().messageBox = [&](const AnsiString& text, const AnsiString&, unsigned) -> int {
    asked.push_back(text);
    throw std::runtime_error("no display");
  };
  ::testing::internal::CaptureStderr();
  // Catching here, instead of letting a failure leave the test, makes sure that the captured
  // stderr is taken back before anything is checked.
  bool escaped = false;
  try {
    InvokeGuarded([](TObject*) { throw Exception("Stream write error"); }, nullptr);
  } catch (...) {
    escaped = true;
  }
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(escaped);
  EXPECT_EQ(asked, std::vector<std::string>{"Stream write error."});
  // The terminal gets the same text the box was asked to show, full stop included, followed by a
  // line end.
  EXPECT_EQ(terminal, "Stream write error.\n");
}

// Here the failure comes from the widget set's delivery of an event and not from a component's
// handler. It must still be shown once and must not reach the caller.
TEST_F(Guard, FailureEscapingTheWidgetSetsEventHandlingEndsAtTheBoxToo) {
  EXPECT_NO_THROW(driver.DeliverFailingEvent([] { throw Exception("Event failed"); }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Event failed.");
}

}  // namespace
