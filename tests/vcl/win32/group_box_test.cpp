// The group box's frame is a window of its own inside the box, drawn behind
// the controls the box holds: whatever order the controls' windows are made
// or moved in, each stands above the frame, which would otherwise clip it
// away.
#include "driver.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/StdCtrls.h"
#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace {

using namespace vcl;

// The frame among the box's windows: the system's group-box button.
HWND FrameOf(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring(name) == L"Button" && (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
      return child;
  }
  return nullptr;
}

enum class Order {
  BoxPlacedFirst,        // the box's window is made, then the label's in it
  LabelMadeBeforeParent, // the label's window is made first, then moved in
  LabelPlacedFirst,      // the label is placed before the box itself is
  LabelsArriveWhileShown,  // the box is on the screen as the labels arrive
};

class GroupBoxFrame : public vcl_rules::RuleTest, public ::testing::WithParamInterface<Order> {};

TEST_P(GroupBoxFrame, StandsBehindEveryControlInTheBox) {
  // The form owns the controls, and ends them as it goes.
  TForm form(nullptr);
  TGroupBox& box = *new TGroupBox(&form);
  TLabel& label = *new TLabel(&form);
  TLabel& second = *new TLabel(&form);
  box.SetCaption("Box");
  label.SetCaption("Label");
  second.SetCaption("Second");
  if (GetParam() == Order::LabelMadeBeforeParent) {
    ASSERT_NE(win32_driver::WindowOf(label), nullptr);
  }
  box.SetParent(&form);
  if (GetParam() != Order::LabelPlacedFirst) box.SetBounds(8, 8, 200, 100);
  if (GetParam() == Order::LabelsArriveWhileShown) driver.ShowActive(form);
  label.SetParent(&box);
  label.SetBounds(10, 20, 60, 13);
  if (GetParam() == Order::LabelPlacedFirst) box.SetBounds(8, 8, 200, 100);
  second.SetParent(&box);
  second.SetBounds(10, 50, 60, 13);
  if (GetParam() != Order::LabelsArriveWhileShown) driver.ShowActive(form);

  const HWND frame = FrameOf(win32_driver::WindowOf(box));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetWindow(frame, GW_HWNDNEXT), nullptr) << "the frame is behind every other window in the box";
  for (const TLabel* shown : {&label, &second}) {
    const HWND window = win32_driver::WindowOf(*shown);
    EXPECT_EQ(GetParent(window), win32_driver::WindowOf(box));
    EXPECT_TRUE(IsWindowVisible(window));
  }
  RECT outline{};
  GetWindowRect(frame, &outline);
  EXPECT_EQ(outline.right - outline.left, 200) << "the frame fills the box";
  EXPECT_EQ(outline.bottom - outline.top, 100);
}

INSTANTIATE_TEST_SUITE_P(Orders, GroupBoxFrame,
                         ::testing::Values(Order::BoxPlacedFirst, Order::LabelMadeBeforeParent,
                                           Order::LabelPlacedFirst, Order::LabelsArriveWhileShown));

}  // namespace
