// The event rules of the controls, through a widget-set driver: which
// setting and which user action raises which event, and how often.
#include "driver.h"

namespace {

using namespace vcl;
using vcl_rules::Key;
using vcl_rules::KeyPress;
using vcl_rules::MakeForm;
using vcl_rules::Place;

class EventRules : public vcl_rules::RuleTest {
 protected:
  // The slider tables name the page keys as X11 and the fake widget set have
  // them, Page Up towards Max. A Windows slider moves towards Min for Page Up
  // (TB_PAGEUP) and towards Max for Page Down, so there the other key makes
  // the move a case means.
  vcl_rules::KeyPress Press(Key key) const {
    // Only the two page keys are exchanged, so a case written as PageUp is sent as PageDown where
    // the driver reports the Windows convention. Other keys fall through to the last line. The
    // braces fill in the key alone, leaving shift, keypad and autoRepeat false.
    if (driver.PageUpMovesTowardsMin() && key == Key::PageUp) return {Key::PageDown};
    if (driver.PageUpMovesTowardsMin() && key == Key::PageDown) return {Key::PageUp};
    return {key};
  }
};

// --- The check box raises OnClick exactly when its state changes.

struct CheckCase {
  // The state given before a handler is attached; `set` is then assigned with the handler in
  // place. `clicks` is the number of OnClick events that second assignment must raise: 1 when the
  // two states differ, 0 when they are equal.
  bool initial;
  bool set;
  int clicks;
};

class CheckBoxSetter : public EventRules, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBoxSetter, RaisesOnClickInsideTheSetterOnlyOnAChange) {
  const CheckCase c = GetParam();
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  box->SetChecked(c.initial);  // no handler yet

  int clicks = 0;
  // Both flags start as the opposite of the expected state. For `set` = true they begin false, so
  // a handler that ran too early and read the old state fails the checks below.
  bool seenChecked = !c.set, seenShown = !c.set;
  box->OnClick = [&](TObject* sender) {
    ++clicks;
    EXPECT_EQ(sender, box);
    // The handler runs inside the setter and already sees the new state,
    // on the component and on the screen.
    seenChecked = box->Checked();
    seenShown = driver.ShownChecked(*box);
  };
  box->SetChecked(c.set);

  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(box->Checked(), c.set);
  EXPECT_EQ(driver.ShownChecked(*box), c.set);
  // Without a change the handler must not run, so the flags still hold their opposite starting
  // values and comparing them would fail.
  if (c.clicks) {
    EXPECT_EQ(seenChecked, c.set);
    EXPECT_EQ(seenShown, c.set);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBoxSetter,
                         ::testing::Values(CheckCase{false, true, 1}, CheckCase{true, false, 1},
                                           CheckCase{false, false, 0}, CheckCase{true, true, 0}),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                           // Builds names such as "UncheckedSetChecked" from the two states. The
                           // four cases cover each combination once, which keeps the names unique
                           // as the test framework requires.
                           return std::string(info.param.initial ? "Checked" : "Unchecked") + "Set" +
                                  (info.param.set ? "Checked" : "Unchecked");
                         });

TEST_F(EventRules, CheckBoxUserClickAndSpaceEachRaiseOneOnClick) {
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  box->SetCaption("Animate Icon");
  driver.ShowActive(*form);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };

  driver.Click(*box);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());
  // The click left the box checked, so Space has to turn it off again and add exactly one event.
  driver.PressKey(*box, {Key::Space});
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());
  // A state set by code and one made by the user are the same state.
  box->SetChecked(true);
  // The setter raises OnClick too when it changes the state, so the count covers code and user
  // alike: click, Space, setter.
  EXPECT_EQ(clicks, 3);
  driver.PressKey(*box, {Key::Space});
  EXPECT_EQ(clicks, 4);
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(driver.ShownChecked(*box));
}

// The access key turns the box over as a click would, and leaves the focus
// where it was; a disabled box ignores it.
TEST_F(EventRules, CheckBoxAccessKeyTurnsTheBoxOverOnce) {
  auto form = MakeForm();
  // The edit box is there to hold the focus, so that the test can tell whether the access key
  // moved it to the check box.
  auto* edit = Place<TEdit>(*form);
  auto* box = Place<TCheckBox>(*form);
  box->SetCaption("&Animate Icon");
  driver.ShowActive(*form);
  edit->SetFocus();
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };

  // The lower-case letter must match the capital A marked in the caption.
  driver.PressAccessKey(*form, 'a');
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(driver.ShownChecked(*box));
  EXPECT_TRUE(driver.HasFocus(*edit));
  driver.PressAccessKey(*form, 'a');
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());

  // The box is unchecked at this point, so both the count of 2 and the unchecked state must
  // survive the next access key.
  box->SetEnabled(false);
  driver.PressAccessKey(*form, 'a');
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(driver.ShownChecked(*box));
}

// Setting the state from inside the handler raises a second OnClick before the first has returned.
// The outer call records true and unchecks the box; the inner call records false and sets nothing,
// which ends the recursion. The box must finish unchecked both in the component and on the screen.
TEST_F(EventRules, CheckBoxHandlerThatSetsTheStateBackNests) {
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  std::vector<bool> seen;
  box->OnClick = [&](TObject*) {
    seen.push_back(box->Checked());
    if (box->Checked()) box->SetChecked(false);  // raises OnClick again, inside
  };
  box->SetChecked(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(driver.ShownChecked(*box));
}

// --- Position and Max are clamped; OnChange exactly on a change.

enum class Op { Position, Max, Min };

// One setter call on a prepared slider. `op` picks the setter that receives `value`; the want
// fields give the whole state afterwards, so a case also shows that the properties it did not set
// stayed put or were clamped. `changes` is the number of OnChange events that call may raise.
struct TrackCase {
  const char* name;
  int min, max, position;  // before
  Op op;
  int value;
  int wantMin, wantMax, wantPosition;
  int changes;
};

class TrackBarSetter : public EventRules, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TrackBarSetter, ClampsAndRaisesOnChangeExactlyWhenThePositionMoves) {
  const TrackCase c = GetParam();
  auto form = MakeForm();
  auto* bar = Place<TTrackBar>(*form);
  // The range has to be in place before the position, because a position is clamped to the range
  // in force when it is set. Max goes before Min because a minimum above the current maximum is
  // ignored.
  bar->SetMax(c.max);
  bar->SetMin(c.min);
  bar->SetPosition(c.position);
  // Stops the case if the slider did not reach its starting position, since the event count below
  // would then be measured from the wrong place.
  ASSERT_EQ(bar->Position(), c.position);

  // -1000 lies outside every range in the table, so a value the handler never stored cannot pass
  // for a real position.
  int changes = 0, seenPosition = -1000, seenShown = -1000;
  bar->OnChange = [&](TObject*) {
    ++changes;
    seenPosition = bar->Position();
    seenShown = driver.ShownPosition(*bar);
  };
  switch (c.op) {
    case Op::Position: bar->SetPosition(c.value); break;
    case Op::Max: bar->SetMax(c.value); break;
    case Op::Min: bar->SetMin(c.value); break;
  }

  EXPECT_EQ(changes, c.changes);
  EXPECT_EQ(bar->Min(), c.wantMin);
  EXPECT_EQ(bar->Max(), c.wantMax);
  EXPECT_EQ(bar->Position(), c.wantPosition);
  EXPECT_EQ(driver.ShownMin(*bar), c.wantMin);
  EXPECT_EQ(driver.ShownMax(*bar), c.wantMax);
  EXPECT_EQ(driver.ShownPosition(*bar), c.wantPosition);
  // The handler's readings mean something only if it ran; in the cases without a change they are
  // still -1000.
  if (c.changes) {
    EXPECT_EQ(seenPosition, c.wantPosition);
    EXPECT_EQ(seenShown, c.wantPosition);  // shown before the event
  }
}

// Lowering Max to 3 under position 5 pulls the position to 3 and counts as one change, while Max 8
// leaves it at 5 and raises nothing. A limit that would cross the other is dropped whole: Max 1
// with Min 2 keeps 2..10, and Min 11 with Max 10 keeps 0..10. A position of 20 stops at 10, which
// is a change from 5 but not from 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarSetter,
    ::testing::Values(TrackCase{"PositionSame", 0, 10, 5, Op::Position, 5, 0, 10, 5, 0},
                      TrackCase{"PositionNew", 0, 10, 5, Op::Position, 7, 0, 10, 7, 1},
                      TrackCase{"PositionAboveMax", 0, 10, 5, Op::Position, 20, 0, 10, 10, 1},
                      TrackCase{"PositionBelowMin", 0, 10, 5, Op::Position, -3, 0, 10, 0, 1},
                      TrackCase{"PositionAboveMaxAtMax", 0, 10, 10, Op::Position, 99, 0, 10, 10, 0},
                      TrackCase{"PositionBelowMinAtMin", 2, 10, 2, Op::Position, 0, 2, 10, 2, 0},
                      TrackCase{"MaxBelowPosition", 0, 10, 5, Op::Max, 3, 0, 3, 3, 1},
                      TrackCase{"MaxAbovePosition", 0, 10, 5, Op::Max, 8, 0, 8, 5, 0},
                      TrackCase{"MaxAtPosition", 0, 10, 5, Op::Max, 5, 0, 5, 5, 0},
                      TrackCase{"MaxBelowMinIgnored", 2, 10, 5, Op::Max, 1, 2, 10, 5, 0},
                      TrackCase{"MaxToZeroFromOne", 0, 1, 1, Op::Max, 0, 0, 0, 0, 1},
                      TrackCase{"MaxEqualToMin", 0, 4, 3, Op::Max, 0, 0, 0, 0, 1},
                      TrackCase{"MinAbovePosition", 0, 10, 5, Op::Min, 7, 7, 10, 7, 1},
                      TrackCase{"MinAboveMaxIgnored", 0, 10, 5, Op::Min, 11, 0, 10, 5, 0}),
    [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// --- Every scroll action of the user raises OnChange.

struct TrackForm {
  // The form is held here, while `bar` is a plain pointer to a control created with that form as
  // its owner; nothing in this struct deletes it.
  std::unique_ptr<TForm> form = MakeForm();
  TTrackBar* bar = nullptr;
  int changes = 0;
  std::vector<int> positions;

  TrackForm(int max, int position) {
    bar = Place<TTrackBar>(*form);
    bar->SetBounds(10, 10, 161, 33);
    bar->SetProperty("LineSize", 1);
    bar->SetProperty("PageSize", 2);
    bar->SetProperty("Frequency", 1);
    bar->SetMax(max);
    bar->SetPosition(position);
    // Attached last, so that setting up the range and position is not counted. The handler
    // captures `this`, so a TrackForm must stay where it was built: a moved one would leave the
    // handler writing to the old object.
    bar->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, bar);
      ++changes;
      positions.push_back(bar->Position());
    };
  }
};

// The sizes replace those the TrackForm constructor sets, and `want` is the position after a
// single key press.
struct StepCase {
  const char* name;
  int lineSize;
  int pageSize;
  Key key;
  int want;  // from position 10 of 0..20
};

class TrackBarSteps : public EventRules, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TrackBarSteps, ArrowKeysMoveByLineSizeAndPageKeysByPageSize) {
  const StepCase& c = GetParam();
  TrackForm t(20, 10);
  t.bar->SetProperty("LineSize", c.lineSize);
  t.bar->SetProperty("PageSize", c.pageSize);
  driver.ShowActive(*t.form);
  driver.PressKey(*t.bar, Press(c.key));
  EXPECT_EQ(t.bar->Position(), c.want);
  // One OnChange for each notification of the key, each at the new position.
  const int notified = driver.TakeScrollNotifications(*t.bar);
  EXPECT_GE(notified, 1);
  // The parentheses build a vector of `notified` copies of the wanted position. If the slider
  // sends two notifications for a key that leads to 13, the handler must have recorded 13 twice
  // and never the old 10.
  EXPECT_EQ(t.positions, std::vector<int>(notified, c.want));
}

// From 10, a line size of 3 gives 13 or 7 and a page size of 5 gives 15 or 5. A line size of 15
// would reach 25 and stops at Max, 20. A size of 0 still moves by one step, to 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarSteps,
    ::testing::Values(StepCase{"LineRight", 3, 5, Key::Right, 13}, StepCase{"LineLeft", 3, 5, Key::Left, 7},
                      StepCase{"PageTowardsMax", 3, 5, Key::PageUp, 15}, StepCase{"PageTowardsMin", 3, 5, Key::PageDown, 5},
                      StepCase{"LineStopsAtMax", 15, 5, Key::Right, 20},
                      StepCase{"NoLineSizeIsOne", 0, 5, Key::Right, 11},
                      StepCase{"NoPageSizeIsOne", 3, 0, Key::PageUp, 11}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Starts from `start` on a slider of 0..10 with TrackForm's own sizes, a line of 1 and a page of
// 2.
struct KeyCase {
  const char* name;
  Key key;
  int start;
  int want;
};

class TrackBarKeys : public EventRules, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TrackBarKeys, EachKeyIsOneNotificationEvenWithoutAMove) {
  const KeyCase c = GetParam();
  TrackForm t(10, c.start);
  driver.ShowActive(*t.form);
  driver.PressKey(*t.bar, Press(c.key));
  const int notified = driver.TakeScrollNotifications(*t.bar);
  EXPECT_GE(notified, 1);
  // The number of events is compared with what the native slider reports rather than with a fixed
  // 1, because sliders differ in how many notifications they send for a key.
  EXPECT_EQ(t.changes, notified);
  EXPECT_EQ(t.bar->Position(), c.want);
  EXPECT_EQ(t.positions, std::vector<int>(notified, c.want));  // the new position, inside the event
  EXPECT_EQ(driver.ShownPosition(*t.bar), c.want);
}

// Right at 10 and Left at 0 move nothing but must still notify, unlike the setter, which stays
// silent when the position is unchanged. A page up from 9 would reach 11 and is held at 10.
INSTANTIATE_TEST_SUITE_P(Cases, TrackBarKeys,
                         ::testing::Values(KeyCase{"Right", Key::Right, 5, 6}, KeyCase{"Left", Key::Left, 5, 4},
                                           KeyCase{"PageTowardsMax", Key::PageUp, 5, 7},
                                           KeyCase{"PageTowardsMin", Key::PageDown, 5, 3},
                                           KeyCase{"RightAtMax", Key::Right, 10, 10},
                                           KeyCase{"LeftAtMin", Key::Left, 0, 0},
                                           KeyCase{"PageTowardsMaxNearMax", Key::PageUp, 9, 10},
                                           KeyCase{"Home", Key::Home, 5, 0}, KeyCase{"End", Key::End, 5, 10}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(EventRules, TrackBarClickBesideTheThumbMovesOnePage) {
  TrackForm t(10, 4);
  driver.ShowActive(*t.form);
  // With a page size of 2, the click after the thumb goes from 4 to 6 and the click before it
  // returns to 4.
  driver.ClickBesideThumb(*t.bar, true);
  EXPECT_EQ(t.bar->Position(), 6);
  // The driver counts notifications since the last call, so it has to be asked between the two
  // clicks to tell their shares apart.
  const int first = driver.TakeScrollNotifications(*t.bar);
  driver.ClickBesideThumb(*t.bar, false);
  EXPECT_EQ(t.bar->Position(), 4);
  const int second = driver.TakeScrollNotifications(*t.bar);
  EXPECT_GE(first, 1);
  EXPECT_GE(second, 1);
  EXPECT_EQ(t.changes, first + second);
  // Expects all events of the first click at 6, followed by all of the second at 4. With one
  // notification each this is {6, 4}.
  std::vector<int> want(first, 6);
  want.insert(want.end(), second, 4);
  EXPECT_EQ(t.positions, want);
}

TEST_F(EventRules, TrackBarDragNotifiesEveryMoveAndTheReleaseThatMovesNothing) {
  TrackForm t(10, 0);
  driver.ShowActive(*t.form);
  // The thumb is still held after this move, so the next drag continues from 3 and ends with the
  // release.
  driver.DragThumb(*t.bar, 3, false);
  const int moved = driver.TakeScrollNotifications(*t.bar);
  driver.DragThumb(*t.bar, 5, true);
  const int movedAndReleased = driver.TakeScrollNotifications(*t.bar);
  EXPECT_EQ(moved, 1);
  EXPECT_GE(movedAndReleased, 2);  // the move, and the release that moves nothing
  EXPECT_EQ(t.changes, moved + movedAndReleased);
  // Braces make a list holding the single value 3; parentheses would make three zeros. With two
  // notifications from the second drag the expected list is {3, 5, 5}, the last entry coming from
  // the release.
  std::vector<int> want{3};
  want.insert(want.end(), movedAndReleased, 5);
  EXPECT_EQ(t.positions, want);
  EXPECT_EQ(t.bar->Position(), 5);
}

TEST_F(EventRules, TrackBarHandlerThatSetsThePositionWins) {
  TrackForm t(10, 5);
  driver.ShowActive(*t.form);
  // As the animation's tick does: the handler moves the slider itself.
  t.bar->OnChange = [&](TObject*) {
    // This handler replaces the one from TrackForm, so it has to keep the count itself, and
    // `positions` stays empty in this test.
    ++t.changes;
    // Acting only at 6 ends the nesting: the setter raises OnChange again with the slider at 0,
    // and that inner call changes nothing.
    if (t.bar->Position() == 6) t.bar->SetPosition(0);
  };
  // The line size of 1 takes the slider from 5 to 6, the value the handler waits for. Right needs
  // no translation through Press, which exchanges page keys only.
  driver.PressKey(*t.bar, {Key::Right});
  // The key, then the setter inside it (and any later notification of the
  // key, which finds the slider at 0).
  EXPECT_EQ(t.changes, driver.TakeScrollNotifications(*t.bar) + 1);
  EXPECT_EQ(t.bar->Position(), 0);
  EXPECT_EQ(driver.ShownPosition(*t.bar), 0);
}

// --- Disabled controls take no input; Enabled and Visible raise nothing.

TEST_F(EventRules, DisabledTrackBarTakesNoKeyNoClickAndNoDrag) {
  TrackForm t(10, 5);
  driver.ShowActive(*t.form);
  t.bar->SetEnabled(false);
  EXPECT_FALSE(driver.ShownEnabled(*t.bar));

  driver.PressKey(*t.bar, {Key::Right});
  // Sent without Press, because the direction does not matter when neither page key may move the
  // slider.
  driver.PressKey(*t.bar, {Key::PageUp});
  driver.ClickBesideThumb(*t.bar, true);
  driver.DragThumb(*t.bar, 9, true);
  EXPECT_EQ(t.changes, 0);
  EXPECT_EQ(t.bar->Position(), 5);
  EXPECT_EQ(driver.ShownPosition(*t.bar), 5);

  t.bar->SetEnabled(true);
  // Discards whatever count has gathered so far, so that the next reading covers only the key
  // pressed after the slider was enabled again.
  driver.TakeScrollNotifications(*t.bar);
  driver.PressKey(*t.bar, {Key::Right});
  const int notified = driver.TakeScrollNotifications(*t.bar);
  EXPECT_GE(notified, 1);
  EXPECT_EQ(t.changes, notified);
  EXPECT_EQ(t.bar->Position(), 6);
}

TEST_F(EventRules, ControlsOnADisabledFrameTakeNoInput) {
  auto form = MakeForm();
  auto* frame = Place<TGroupBox>(*form);
  // The form owns the box and the button, but the frame is their parent, and it is through the
  // parent that being disabled reaches them.
  auto* box = Place<TCheckBox>(*form, frame);
  auto* button = Place<TButton>(*form, frame);
  int events = 0;
  // Both controls share one counter, so zero proves that neither click got through.
  box->OnClick = button->OnClick = [&](TObject*) { ++events; };
  frame->SetEnabled(false);
  driver.Click(*box);
  driver.Click(*button);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(driver.ShownChecked(*box));
  // Neither child had its own Enabled touched, so enabling the frame alone must be enough for the
  // box to take a click again.
  frame->SetEnabled(true);
  driver.Click(*box);
  EXPECT_EQ(events, 1);
}

// A button and an edit box on one form, the edit box giving keys somewhere else to go than the
// button. The click handler captures `this`, so the object must not be moved or copied once built.
struct ButtonForm {
  std::unique_ptr<TForm> form = MakeForm();
  TButton* button = nullptr;
  TEdit* edit = nullptr;
  int clicks = 0;

  ButtonForm() {
    edit = Place<TEdit>(*form);
    edit->SetBounds(10, 10, 100, 21);
    button = Place<TButton>(*form);
    button->SetBounds(10, 40, 49, 25);
    button->SetCaption("&Load");
    button->OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    };
  }
};

// `act` performs one user action or method call on a fresh ButtonForm, and `clicks` is the number
// of OnClick events it must cause.
struct ButtonInput {
  const char* name;
  bool enabled;
  std::function<void(vcl_rules::Driver&, ButtonForm&)> act;
  int clicks;
};

class ButtonInputs : public EventRules, public ::testing::WithParamInterface<ButtonInput> {};

TEST_P(ButtonInputs, PressOnlyWhenEnabledAndAsked) {
  const ButtonInput& c = GetParam();
  ButtonForm f;
  driver.ShowActive(*f.form);
  // Set after the window is shown, so the disabled cases test a button that is already on the
  // screen.
  f.button->SetEnabled(c.enabled);
  c.act(driver, f);
  EXPECT_EQ(f.clicks, c.clicks);
}

const auto kMouse = [](vcl_rules::Driver& d, ButtonForm& f) { d.Click(*f.button); };
const auto kAccessKey = [](vcl_rules::Driver& d, ButtonForm& f) { d.PressAccessKey(*f.form, 'L'); };
// Returns the action for a given key. The inner lambda keeps its own copy of `key`, because the
// outer parameter is gone by the time the test runs the action.
const auto kFocusedKey = [](KeyPress key) {
  return [key](vcl_rules::Driver& d, ButtonForm& f) { d.PressKey(*f.button, key); };
};
// Sends the key to the edit box instead, to show that Return and Escape there do not press the
// button on the form.
const auto kKeyInEdit = [](Key key) {
  return [key](vcl_rules::Driver& d, ButtonForm& f) { d.PressKey(*f.edit, {key}); };
};
// Calls the component's own method without going through the driver; a disabled button must ignore
// that as well.
const auto kClickMethod = [](vcl_rules::Driver&, ButtonForm& f) { f.button->Click(); };

// The values in a KeyPress are, in order, key, shift, keypad and autoRepeat. So {Key::Enter,
// false, true} is Enter on the keypad, {Key::Return, true} is Shift+Return, and {Key::Return,
// false, false, true} is a repeat from a held key. The last two must press nothing, although a
// plain Return on the focused button does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInputs,
    ::testing::Values(ButtonInput{"MouseEnabled", true, kMouse, 1}, ButtonInput{"MouseDisabled", false, kMouse, 0},
                      ButtonInput{"AccessKeyEnabled", true, kAccessKey, 1},
                      ButtonInput{"AccessKeyDisabled", false, kAccessKey, 0},
                      ButtonInput{"SpaceWithFocus", true, kFocusedKey({Key::Space}), 1},
                      ButtonInput{"SpaceDisabled", false, kFocusedKey({Key::Space}), 0},
                      ButtonInput{"ReturnWithFocus", true, kFocusedKey({Key::Return}), 1},
                      ButtonInput{"EnterWithFocus", true, kFocusedKey({Key::Enter}), 1},
                      ButtonInput{"KeypadEnterWithFocus", true, kFocusedKey({Key::Enter, false, true}), 1},
                      ButtonInput{"AutoRepeatedReturnPressesNothing", true, kFocusedKey({Key::Return, false, false, true}), 0},
                      ButtonInput{"ReturnDisabled", false, kFocusedKey({Key::Return}), 0},
                      ButtonInput{"ShiftReturnWithFocus", true, kFocusedKey({Key::Return, true}), 0},
                      ButtonInput{"EscapeWithFocus", true, kFocusedKey({Key::Escape}), 0},
                      ButtonInput{"ReturnInEdit", true, kKeyInEdit(Key::Return), 0},
                      ButtonInput{"EscapeInEdit", true, kKeyInEdit(Key::Escape), 0},
                      ButtonInput{"ClickEnabled", true, kClickMethod, 1},
                      ButtonInput{"ClickDisabled", false, kClickMethod, 0}),
    [](const ::testing::TestParamInfo<ButtonInput>& info) { return std::string(info.param.name); });

TEST_F(EventRules, ButtonShowsItsCaptionWithTheAccessKeyMark) {
  ButtonForm f;
  // The caption is read back with the ampersand still in it, not as the bare word.
  EXPECT_EQ(driver.ShownCaption(*f.button), "&Load");
}

TEST_F(EventRules, SettingEnabledOrVisibleRaisesNothing) {
  auto form = MakeForm();
  auto* box = Place<TCheckBox>(*form);
  auto* bar = Place<TTrackBar>(*form);
  auto* button = Place<TButton>(*form);
  driver.ShowActive(*form);
  int events = 0;
  // One counter serves all three controls, so a single stray event from any of them fails the
  // test.
  box->OnClick = bar->OnChange = button->OnClick = [&](TObject*) { ++events; };

  for (TControl* control : std::vector<TControl*>{box, bar, button}) {
    // The sequence holds changes in both directions and a repeated true, so setting a value anew
    // is covered too. It ends on true, leaving each control enabled and visible.
    for (const bool value : {false, true, true, false, true}) {
      control->SetEnabled(value);
      EXPECT_EQ(control->Enabled(), value);
      EXPECT_EQ(driver.ShownEnabled(*control), value);
      control->SetVisible(value);
      EXPECT_EQ(control->Visible(), value);
      EXPECT_EQ(driver.ShownVisible(*control), value);
    }
  }
  EXPECT_EQ(events, 0);
  // Turning the controls off and on must not alter what they hold either: the box stays unchecked
  // and the slider stays at 0.
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(EventRules, AControlWithoutParentIsNotShown) {
  auto form = MakeForm();
  // The constructor argument makes the form the owner, not the parent. Visible is the component's
  // own setting and is already true, yet nothing appears on the screen until SetParent is called.
  auto* button = new TButton(form.get());
  EXPECT_TRUE(button->Visible());
  EXPECT_FALSE(driver.ShownVisible(*button));
  button->SetParent(form.get());
  EXPECT_TRUE(driver.ShownVisible(*button));
  // Taking the parent away hides the native control again, although SetVisible was never called.
  button->SetParent(nullptr);
  EXPECT_FALSE(driver.ShownVisible(*button));
}

TEST_F(EventRules, MenuItemChosenByTheUserRaisesOnClickOnce) {
  // The menu and its items are local objects without an owner, linked by Add into a top entry with
  // one item below it.
  TMainMenu menu(nullptr);
  TMenuItem help(nullptr), about(nullptr);
  menu.Add(&help);
  help.Add(&about);
  int helpClicks = 0, aboutClicks = 0;
  help.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &help);
    ++helpClicks;
  };
  about.OnClick = [&](TObject*) { ++aboutClicks; };
  // Opening the menu counts as one click on its top entry. Choosing the item below must then raise
  // only that item's own event, which is why `helpClicks` stays at 1.
  driver.ChooseMenuItem(help);  // the menu opens
  driver.ChooseMenuItem(about);
  EXPECT_EQ(helpClicks, 1);
  EXPECT_EQ(aboutClicks, 1);
}

}  // namespace
