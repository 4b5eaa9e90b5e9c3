// A window's frame (its border, buttons, menu bar) and client size, set
// while the window is hidden or while it is shown, in any order: once shown,
// the frame is as set and the client area exactly the size given.
#include "driver.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include "vcl/Menus.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace {

using namespace vcl;

struct Steps {
  const char* name;
  bool menu;
  bool fixed;
  bool whileShown;  // the settings come after the window is shown
};

class Frame : public vcl_rules::RuleTest, public ::testing::WithParamInterface<Steps> {};

TEST_P(Frame, IsAsSetOnceShownWithTheClientAreaOfTheSizeGiven) {
  const Steps& steps = GetParam();
  TForm form(nullptr);
  TMainMenu& menu = *new TMainMenu(&form);
  auto* item = new TMenuItem(&menu);
  item->SetCaption("&Help");
  menu.Add(item);
  const auto set = [&] {
    form.SetClientWidth(300);
    form.SetFixedBorder(steps.fixed);
    form.SetProperty("BorderIcons", PropValue::Set({"biSystemMenu", "biMinimize"}));
    if (steps.menu) form.SetMenu(&menu);
    form.SetClientHeight(150);
  };
  if (!steps.whileShown) set();
  driver.ShowActive(form);
  if (steps.whileShown) set();

  const HWND frame = win32::WindowOf(form);
  RECT client{};
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 150);
  EXPECT_EQ(GetMenu(frame) != nullptr, steps.menu);
  const LONG_PTR style = GetWindowLongPtrW(frame, GWL_STYLE);
  EXPECT_EQ((style & WS_THICKFRAME) == 0, steps.fixed);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_TRUE(IsWindowVisible(frame));
}

INSTANTIATE_TEST_SUITE_P(Orders, Frame,
                         ::testing::Values(Steps{"HiddenWithMenu", true, true, false},
                                           Steps{"HiddenSizeableWithoutMenu", false, false, false},
                                           Steps{"ShownWithMenu", true, true, true},
                                           Steps{"ShownSizeableWithoutMenu", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
