// The Tab key visits a window's controls in their TabOrder, inside the group
// box where the box stands, however the controls' windows came about: made
// with the window, or already there when a control is added or reordered.
#include "driver.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "small_form.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace {

using namespace vcl;
using vcl_rules::TSmallForm;

struct Change {
  const char* name;
  // Changes the hidden form before it is first shown.
  std::function<void(TSmallForm&)> apply;
  std::vector<std::string> visits;  // in the order Tab goes, from the first
};

// A button put on the form with its TabOrder (none: -1), named so that a
// visit shows it.
void AddButton(TSmallForm& form, const std::string& name, int tabOrder = -1) {
  auto* button = new TButton(&form);
  button->SetName(name);
  button->SetCaption(name);
  button->SetBounds(200, 160, 60, 25);
  if (tabOrder >= 0) button->SetTabOrder(tabOrder);
  button->SetParent(&form);
}

class TabChain : public vcl_rules::RuleTest, public ::testing::WithParamInterface<Change> {};

TEST_P(TabChain, VisitsTheControlsInTheirTabOrder) {
  TSmallForm form(nullptr);
  GetParam().apply(form);
  driver.ShowActive(form);

  const HWND frame = win32_driver::WindowOf(form);
  const auto nameOf = [&](HWND window) -> std::string {
    for (TComponent* c : form.Components())
      if (auto* control = dynamic_cast<TControl*>(c); control && win32_driver::WindowOf(*control) == window) return c->Name();
    return "?";
  };
  // The dialog manager's order: the windows in their z-order, a container's
  // (the group box's) where the container stands, the Tab stops among them.
  std::vector<std::string> order;
  const std::function<void(HWND)> walk = [&](HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      if (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) order.push_back(nameOf(child));
      if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) walk(child);
    }
  };
  walk(frame);
  EXPECT_EQ(order, GetParam().visits);
  // The window's first activation puts the focus in the first of them, and
  // Tab goes on from there through the others and back.
  EXPECT_EQ(nameOf(GetFocus()), GetParam().visits.front());
  std::vector<std::string> visited;
  for (HWND at = GetFocus(); visited.size() < GetParam().visits.size(); at = GetNextDlgTabItem(frame, at, FALSE))
    visited.push_back(nameOf(at));
  EXPECT_EQ(visited, GetParam().visits);
  EXPECT_EQ(nameOf(GetNextDlgTabItem(frame, GetFocus(), TRUE)), GetParam().visits.back());
}

// The slider is hidden, and Tab passes it by. Controls of one TabOrder go in
// the order they were placed (Button1 is placed before GroupBox1).
INSTANTIATE_TEST_SUITE_P(
    Changes, TabChain,
    ::testing::Values(
        Change{"AsDescribed", [](TSmallForm&) {},
               {"Edit1", "Edit2", "CheckBox1", "Button1", "Button2"}},
        Change{"ControlAddedFirst",
               [](TSmallForm& form) {
                 form.GroupBox1->SetTabOrder(1);
                 AddButton(form, "Button0", 0);
               },
               {"Button0", "Button1", "Edit1", "Edit2", "CheckBox1", "Button2"}},
        Change{"ControlAddedLast", [](TSmallForm& form) { AddButton(form, "Button3"); },
               {"Edit1", "Edit2", "CheckBox1", "Button1", "Button2", "Button3"}},
        Change{"ControlAddedBetween",
               [](TSmallForm& form) {
                 form.Button2->SetTabOrder(3);
                 AddButton(form, "Button3", 2);
               },
               {"Edit1", "Edit2", "CheckBox1", "Button1", "Button3", "Button2"}},
        Change{"Reordered",
               [](TSmallForm& form) {
                 form.GroupBox1->SetTabOrder(2);
                 form.Button2->SetTabOrder(0);
                 form.Edit1->SetTabOrder(5);
               },
               {"Button2", "Button1", "Edit2", "CheckBox1", "Edit1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
