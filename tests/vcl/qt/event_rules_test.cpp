// What the Qt widgets of the controls are made to be beyond the event rules
// (those run on Qt in tests/vcl, through qt/qt_driver.cpp): the slider's tick
// marks, and buttons that are never default buttons.
#include "vcl/qt/QtWidgetSet.h"
#include <QPushButton>
#include <QSlider>

#include "vcl_test_support.h"

namespace {

using namespace vcl;
using vcl_rules::MakeForm;

class EventRules : public vcl_rules::RuleTest {};

TEST_F(EventRules, TrackBarShowsATickEveryFrequencyPositionsBelowTheSlider) {
  auto form = MakeForm();
  auto* bar = new TTrackBar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(10, 10, 161, 33);
  bar->SetProperty("Frequency", 1);
  bar->SetProperty("TickMarks", PropValue::Ident("tmBottomRight"));
  bar->SetProperty("TickStyle", PropValue::Ident("tsAuto"));
  bar->SetMax(10);
  auto* slider = static_cast<QSlider*>(vcl::qt::WidgetOf(*bar));
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider->tickInterval(), 1);
  bar->SetProperty("Frequency", 4);
  EXPECT_EQ(slider->tickInterval(), 4);
  bar->SetProperty("Frequency", 0);  // no distance at all is taken as one
  EXPECT_EQ(slider->tickInterval(), 1);
}

TEST_F(EventRules, ButtonsAreNeverDefaultButtons) {
  auto form = MakeForm();
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 40, 49, 25);
  button->SetCaption("&Load");
  auto* push = static_cast<QPushButton*>(vcl::qt::WidgetOf(*button));
  EXPECT_FALSE(push->autoDefault());
  EXPECT_FALSE(push->isDefault());
  EXPECT_EQ(push->text(), "&Load");
}

}  // namespace
