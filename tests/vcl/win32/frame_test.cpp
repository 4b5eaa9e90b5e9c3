// A window's frame (its border, buttons, menu bar), client size, place and
// caption, set before its window is made, while it is hidden or while it is
// shown: once shown, the frame is as set and the client area exactly the
// size given.
#include "driver.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include "vcl/Menus.h"
#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace {

using namespace vcl;

// When the settings come.
enum class At {
  Start,   // before the window is made
  Hidden,  // after it is made, while it is hidden
  Shown,   // after it is shown
};

struct Steps {
  const char* name;
  bool menu;
  bool fixed;
  At at;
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
    form.SetCaption("Framed");
    form.SetLeft(40);
    form.SetTop(30);
  };
  if (steps.at == At::Hidden) {
    ASSERT_NE(win32_driver::WindowOf(form), nullptr);
  }
  if (steps.at != At::Shown) set();
  driver.ShowActive(form);
  if (steps.at == At::Shown) set();

  const HWND frame = win32_driver::WindowOf(form);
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
  EXPECT_EQ(win32::WindowText(frame), "Framed");
  RECT outer{};
  GetWindowRect(frame, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
}

INSTANTIATE_TEST_SUITE_P(Orders, Frame,
                         ::testing::Values(Steps{"StartWithMenu", true, true, At::Start},
                                           Steps{"StartSizeableWithoutMenu", false, false, At::Start},
                                           Steps{"HiddenWithMenu", true, true, At::Hidden},
                                           Steps{"HiddenSizeableWithoutMenu", false, false, At::Hidden},
                                           Steps{"ShownWithMenu", true, true, At::Shown},
                                           Steps{"ShownSizeableWithoutMenu", false, false, At::Shown}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
