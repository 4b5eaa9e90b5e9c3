// How often a native control is placed while a form loads its description,
// which sets each control's Left, Top, Width and Height one by one: once, at
// the end, and not again for each step. Seen on the fake widget set, whose
// peers count the calls.
#include <gtest/gtest.h>

#include "FakeWidgetSet.h"
#include "driver.h"
#include "small_form.h"

namespace {

using vcl_rules::TSmallForm;

class Placement : public vcl_rules::RuleTest {};

TEST_F(Placement, EachNativeControlIsPlacedOnceWhileAFormLoads) {
  TSmallForm form(nullptr);
  for (const vcl::TControl* control : std::initializer_list<const vcl::TControl*>{
           form.Edit1, form.Button1, form.GroupBox1, form.Label1, form.Edit2, form.Button2, form.CheckBox1}) {
    const auto* peer = dynamic_cast<const fake::FakeControl*>(control->Peer());
    ASSERT_NE(peer, nullptr) << control->Name();
    EXPECT_EQ(peer->placements, 1) << control->Name();
  }
  // After loading, each change reaches the native control at once.
  const auto* edit = dynamic_cast<const fake::FakeControl*>(form.Edit1->Peer());
  form.Edit1->SetLeft(10);
  EXPECT_EQ(edit->placements, 2);
  EXPECT_EQ(edit->bounds.left, 10);
}

}  // namespace
