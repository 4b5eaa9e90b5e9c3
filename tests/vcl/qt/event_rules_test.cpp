// The event rules of the controls: which setting and which user action
// raises which event, and how often.
#include "vcl/qt/QtWidgetSet.h"
#include <QAbstractSlider>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "vcl_test_support.h"

namespace {

using namespace vcl;
using vcl_testing::MakeForm;
using vcl_testing::ShowActive;

class EventRules : public vcl_testing::VclTest {};

// --- Rule 1: the check box raises OnClick exactly when its state changes.

struct CheckCase {
  bool initial;
  bool set;
  int clicks;
};

class CheckBoxSetter : public EventRules, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBoxSetter, RaisesOnClickInsideTheSetterOnlyOnAChange) {
  const CheckCase c = GetParam();
  auto form = MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  box->SetChecked(c.initial);  // no handler yet

  int clicks = 0;
  bool seenChecked = !c.set;
  bool seenWidget = !c.set;
  box->OnClick = [&](TObject* sender) {
    ++clicks;
    EXPECT_EQ(sender, box);
    // The handler runs inside the setter and already sees the new state.
    seenChecked = box->Checked();
    seenWidget = static_cast<QCheckBox*>(vcl::qt::WidgetOf(*box))->isChecked();
  };
  box->SetChecked(c.set);

  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(box->Checked(), c.set);
  EXPECT_EQ(static_cast<QCheckBox*>(vcl::qt::WidgetOf(*box))->isChecked(), c.set);
  if (c.clicks) {
    EXPECT_EQ(seenChecked, c.set);
    EXPECT_EQ(seenWidget, c.set);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckBoxSetter,
                         ::testing::Values(CheckCase{false, true, 1}, CheckCase{true, false, 1},
                                           CheckCase{false, false, 0}, CheckCase{true, true, 0}),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.initial ? "Checked" : "Unchecked") + "Set" +
                                  (info.param.set ? "Checked" : "Unchecked");
                         });

TEST_F(EventRules, CheckBoxUserClickAndSpaceEachRaiseOneOnClick) {
  auto form = MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(10, 10, 120, 20);
  box->SetCaption("Animate Icon");
  ShowActive(*form);
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };

  QTest::mouseClick(vcl::qt::WidgetOf(*box), Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());

  vcl::qt::WidgetOf(*box)->setFocus();
  QTest::keyClick(vcl::qt::WidgetOf(*box), Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());

  // A state set by code and one made by the user are the same state.
  box->SetChecked(true);
  EXPECT_EQ(clicks, 3);
  QTest::keyClick(vcl::qt::WidgetOf(*box), Qt::Key_Space);
  EXPECT_EQ(clicks, 4);
  EXPECT_FALSE(box->Checked());
}

TEST_F(EventRules, CheckBoxHandlerThatSetsTheStateBackNests) {
  auto form = MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  std::vector<bool> seen;
  box->OnClick = [&](TObject*) {
    seen.push_back(box->Checked());
    if (box->Checked()) box->SetChecked(false);  // raises OnClick again, inside
  };
  box->SetChecked(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(static_cast<QCheckBox*>(vcl::qt::WidgetOf(*box))->isChecked());
}

// --- Rule 2: Position and Max are clamped; OnChange exactly on a change.

enum class Op { Position, Max, Min };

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
  auto* bar = new TTrackBar(form.get());
  bar->SetParent(form.get());
  bar->SetMax(c.max);
  bar->SetMin(c.min);
  bar->SetPosition(c.position);
  ASSERT_EQ(bar->Position(), c.position);

  int changes = 0;
  int seenPosition = -1000;
  int seenSlider = -1000;
  auto* slider = static_cast<QSlider*>(vcl::qt::WidgetOf(*bar));
  bar->OnChange = [&](TObject*) {
    ++changes;
    seenPosition = bar->Position();
    seenSlider = slider->value();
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
  EXPECT_EQ(slider->minimum(), c.wantMin);
  EXPECT_EQ(slider->maximum(), c.wantMax);
  EXPECT_EQ(slider->value(), c.wantPosition);
  if (c.changes) {
    EXPECT_EQ(seenPosition, c.wantPosition);
    EXPECT_EQ(seenSlider, c.wantPosition);  // mirrored before the event
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarSetter,
    ::testing::Values(
        TrackCase{"PositionSame", 0, 10, 5, Op::Position, 5, 0, 10, 5, 0},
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

// --- Rule 3: every scroll notification of the user raises OnChange.

struct TrackForm {
  std::unique_ptr<TForm> form = MakeForm();
  TTrackBar* bar = nullptr;
  QSlider* slider = nullptr;
  int changes = 0;
  std::vector<int> positions;

  TrackForm(int max, int position) {
    bar = new TTrackBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(10, 10, 161, 33);
    bar->SetProperty("LineSize", 1);
    bar->SetProperty("PageSize", 2);
    bar->SetProperty("Frequency", 1);
    bar->SetProperty("TickMarks", PropValue::Ident("tmBottomRight"));
    bar->SetProperty("TickStyle", PropValue::Ident("tsAuto"));
    bar->SetMax(max);
    bar->SetPosition(position);
    slider = static_cast<QSlider*>(vcl::qt::WidgetOf(*bar));
    bar->OnChange = [this](TObject*) {
      ++changes;
      positions.push_back(bar->Position());
    };
  }

  QRect Handle() const {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  }
};

TEST_F(EventRules, TrackBarShowsATickEveryFrequencyPositionsBelowTheSlider) {
  TrackForm t(10, 0);
  EXPECT_EQ(t.slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(t.slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(t.slider->tickInterval(), 1);
  t.bar->SetProperty("Frequency", 4);
  EXPECT_EQ(t.slider->tickInterval(), 4);
  t.bar->SetProperty("Frequency", 0);  // no distance at all is taken as one
  EXPECT_EQ(t.slider->tickInterval(), 1);
}

struct StepCase {
  const char* name;
  int lineSize;
  int pageSize;
  Qt::Key key;
  int want;  // from position 10 of 0..20
};

class TrackBarSteps : public EventRules, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TrackBarSteps, ArrowKeysMoveByLineSizeAndPageKeysByPageSize) {
  const StepCase& c = GetParam();
  TrackForm t(20, 10);
  t.bar->SetProperty("LineSize", c.lineSize);
  t.bar->SetProperty("PageSize", c.pageSize);
  ShowActive(*t.form);
  t.slider->setFocus();

  QTest::keyClick(t.slider, c.key);
  EXPECT_EQ(t.bar->Position(), c.want);
  EXPECT_EQ(t.positions, std::vector<int>{c.want});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarSteps,
    ::testing::Values(StepCase{"LineRight", 3, 5, Qt::Key_Right, 13}, StepCase{"LineLeft", 3, 5, Qt::Key_Left, 7},
                      StepCase{"PageUp", 3, 5, Qt::Key_PageUp, 15}, StepCase{"PageDown", 3, 5, Qt::Key_PageDown, 5},
                      StepCase{"LineStopsAtMax", 15, 5, Qt::Key_Right, 20},
                      StepCase{"NoLineSizeIsOne", 0, 5, Qt::Key_Right, 11},
                      StepCase{"NoPageSizeIsOne", 3, 0, Qt::Key_PageUp, 11}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  Qt::Key key;
  int start;
  int want;
};

class TrackBarKeys : public EventRules, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TrackBarKeys, EachKeyIsOneNotificationEvenWithoutAMove) {
  const KeyCase c = GetParam();
  TrackForm t(10, c.start);
  ShowActive(*t.form);
  t.slider->setFocus();

  QTest::keyClick(t.slider, c.key);

  EXPECT_EQ(t.changes, 1);
  EXPECT_EQ(t.bar->Position(), c.want);
  EXPECT_EQ(t.positions, std::vector<int>{c.want});  // the new position, inside the event
  EXPECT_EQ(t.slider->value(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackBarKeys,
                         ::testing::Values(KeyCase{"Right", Qt::Key_Right, 5, 6}, KeyCase{"Left", Qt::Key_Left, 5, 4},
                                           KeyCase{"PageUp", Qt::Key_PageUp, 5, 7},
                                           KeyCase{"PageDown", Qt::Key_PageDown, 5, 3},
                                           KeyCase{"RightAtMax", Qt::Key_Right, 10, 10},
                                           KeyCase{"LeftAtMin", Qt::Key_Left, 0, 0},
                                           KeyCase{"PageUpNearMax", Qt::Key_PageUp, 9, 10},
                                           KeyCase{"Home", Qt::Key_Home, 5, 0}, KeyCase{"End", Qt::Key_End, 5, 10}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(EventRules, TrackBarClickBesideTheThumbMovesOnePage) {
  TrackForm t(10, 4);
  ShowActive(*t.form);
  const QRect handle = t.Handle();
  ASSERT_TRUE(handle.isValid());

  QTest::mouseClick(t.slider, Qt::LeftButton, {}, QPoint(handle.right() + 12, handle.center().y()));
  EXPECT_EQ(t.bar->Position(), 6);
  EXPECT_EQ(t.changes, 1);

  const QRect moved = t.Handle();
  QTest::mouseClick(t.slider, Qt::LeftButton, {}, QPoint(moved.left() - 12, moved.center().y()));
  EXPECT_EQ(t.bar->Position(), 4);
  EXPECT_EQ(t.changes, 2);
  EXPECT_EQ(t.positions, (std::vector<int>{6, 4}));
}

TEST_F(EventRules, TrackBarDragNotifiesEveryMoveAndTheReleaseThatMovesNothing) {
  TrackForm t(10, 0);
  ShowActive(*t.form);
  const QRect handle = t.Handle();
  const QPoint grip = handle.center();

  QTest::mousePress(t.slider, Qt::LeftButton, {}, grip);
  EXPECT_EQ(t.changes, 0);  // pressing the thumb moves nothing yet
  QTest::mouseMove(t.slider, QPoint(t.slider->width() / 2, grip.y()));
  const int afterMove = t.changes;
  EXPECT_GE(afterMove, 1);
  const int middle = t.bar->Position();
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 10);
  QTest::mouseRelease(t.slider, Qt::LeftButton, {}, QPoint(t.slider->width() / 2, grip.y()));

  // The drag's end is one more notification, at the same position.
  EXPECT_EQ(t.changes, afterMove + 1);
  EXPECT_EQ(t.bar->Position(), middle);
  EXPECT_EQ(t.positions.back(), middle);
}

TEST_F(EventRules, TrackBarHandlerThatSetsThePositionWins) {
  TrackForm t(10, 5);
  ShowActive(*t.form);
  t.slider->setFocus();
  // As the animation's tick does: the handler moves the slider itself.
  t.bar->OnChange = [&](TObject*) {
    ++t.changes;
    if (t.bar->Position() == 6) t.bar->SetPosition(0);
  };
  QTest::keyClick(t.slider, Qt::Key_Right);
  EXPECT_EQ(t.changes, 2);  // the key, then the setter inside it
  EXPECT_EQ(t.bar->Position(), 0);
  EXPECT_EQ(t.slider->value(), 0);
}

// --- Rule 5: disabled controls take no input; Enabled and Visible raise nothing.

TEST_F(EventRules, DisabledTrackBarTakesNoKeyAndNoClick) {
  TrackForm t(10, 5);
  ShowActive(*t.form);
  t.slider->setFocus();
  t.bar->SetEnabled(false);
  EXPECT_FALSE(t.slider->isEnabled());

  QTest::keyClick(t.slider, Qt::Key_Right);
  QTest::keyClick(t.slider, Qt::Key_PageUp);
  const QRect handle = t.Handle();
  QTest::mouseClick(t.slider, Qt::LeftButton, {}, QPoint(handle.right() + 12, handle.center().y()));

  EXPECT_EQ(t.changes, 0);
  EXPECT_EQ(t.bar->Position(), 5);

  t.bar->SetEnabled(true);
  t.slider->setFocus();
  QTest::keyClick(t.slider, Qt::Key_Right);
  EXPECT_EQ(t.changes, 1);
  EXPECT_EQ(t.bar->Position(), 6);
}

struct ButtonForm {
  std::unique_ptr<TForm> form = MakeForm();
  TButton* button = nullptr;
  TEdit* edit = nullptr;
  int clicks = 0;

  ButtonForm() {
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 100, 21);
    button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 40, 49, 25);
    button->SetCaption("&Load");
    button->OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    };
  }
};

struct ButtonInput {
  const char* name;
  bool enabled;
  std::function<void(ButtonForm&)> act;
  int clicks;
};

class ButtonInputs : public EventRules, public ::testing::WithParamInterface<ButtonInput> {};

TEST_P(ButtonInputs, PressOnlyWhenEnabledAndAsked) {
  const ButtonInput& c = GetParam();
  ButtonForm f;
  ShowActive(*f.form);
  f.button->SetEnabled(c.enabled);
  c.act(f);
  EXPECT_EQ(f.clicks, c.clicks);
}

const auto kMouse = [](ButtonForm& f) { QTest::mouseClick(vcl::qt::WidgetOf(*f.button), Qt::LeftButton); };
const auto kAccessKey = [](ButtonForm& f) {
  vcl::qt::WidgetOf(*f.edit)->setFocus();
  QTest::keyClick(vcl::qt::WidgetOf(*f.edit), Qt::Key_L, Qt::AltModifier);
};
const auto kFocusedKey = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return [key, modifiers](ButtonForm& f) {
    vcl::qt::WidgetOf(*f.button)->setFocus();
    QTest::keyClick(vcl::qt::WidgetOf(*f.button), key, modifiers);
  };
};
const auto kKeyInEdit = [](Qt::Key key) {
  return [key](ButtonForm& f) {
    vcl::qt::WidgetOf(*f.edit)->setFocus();
    QTest::keyClick(vcl::qt::WidgetOf(*f.edit), key);
  };
};
const auto kClickMethod = [](ButtonForm& f) { f.button->Click(); };

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInputs,
    ::testing::Values(ButtonInput{"MouseEnabled", true, kMouse, 1}, ButtonInput{"MouseDisabled", false, kMouse, 0},
                      ButtonInput{"AccessKeyEnabled", true, kAccessKey, 1},
                      ButtonInput{"AccessKeyDisabled", false, kAccessKey, 0},
                      ButtonInput{"SpaceWithFocus", true, kFocusedKey(Qt::Key_Space), 1},
                      ButtonInput{"ReturnWithFocus", true, kFocusedKey(Qt::Key_Return), 1},
                      ButtonInput{"EnterWithFocus", true, kFocusedKey(Qt::Key_Enter), 1},
                      ButtonInput{"KeypadEnterWithFocus", true, kFocusedKey(Qt::Key_Enter, Qt::KeypadModifier), 1},
                      ButtonInput{"ShiftReturnWithFocus", true, kFocusedKey(Qt::Key_Return, Qt::ShiftModifier), 0},
                      ButtonInput{"EscapeWithFocus", true, kFocusedKey(Qt::Key_Escape), 0},
                      ButtonInput{"ReturnInEdit", true, kKeyInEdit(Qt::Key_Return), 0},
                      ButtonInput{"EscapeInEdit", true, kKeyInEdit(Qt::Key_Escape), 0},
                      ButtonInput{"ClickEnabled", true, kClickMethod, 1},
                      ButtonInput{"ClickDisabled", false, kClickMethod, 0}),
    [](const ::testing::TestParamInfo<ButtonInput>& info) { return std::string(info.param.name); });

TEST_F(EventRules, ButtonsAreNeverDefaultButtons) {
  ButtonForm f;
  auto* push = static_cast<QPushButton*>(vcl::qt::WidgetOf(*f.button));
  EXPECT_FALSE(push->autoDefault());
  EXPECT_FALSE(push->isDefault());
  EXPECT_EQ(push->text(), "&Load");
}

TEST_F(EventRules, SettingEnabledOrVisibleRaisesNothing) {
  auto form = MakeForm();
  auto* box = new TCheckBox(form.get());
  box->SetParent(form.get());
  auto* bar = new TTrackBar(form.get());
  bar->SetParent(form.get());
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  ShowActive(*form);
  int events = 0;
  box->OnClick = bar->OnChange = button->OnClick = [&](TObject*) { ++events; };

  for (TControl* control : std::vector<TControl*>{box, bar, button}) {
    for (const bool value : {false, true, true, false, true}) {
      control->SetEnabled(value);
      EXPECT_EQ(control->Enabled(), value);
      EXPECT_EQ(vcl::qt::WidgetOf(*control)->isEnabled(), value);
      control->SetVisible(value);
      EXPECT_EQ(control->Visible(), value);
      EXPECT_EQ(vcl::qt::WidgetOf(*control)->isVisible(), value);
    }
  }
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(bar->Position(), 0);
}

}  // namespace
