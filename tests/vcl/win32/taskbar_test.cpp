// The program's button on the Windows taskbar: one for the whole program,
// named by the application's title, there while a window of it is shown. It
// minimises and brings back the program's windows as one, and closes the
// window as the window's own close button does.
#include "driver.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include "small_form.h"
#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace {

using namespace vcl;
using vcl_rules::TSmallForm;

class Taskbar : public vcl_rules::RuleTest {
 protected:
  // The window the button stands for: the one that owns the program's windows.
  static HWND ButtonOf(const TForm& form) { return GetWindow(win32_driver::WindowOf(form), GW_OWNER); }
};

TEST_F(Taskbar, TheButtonIsThereWhileAWindowIsShown) {
  auto form = std::make_unique<TSmallForm>(nullptr);
  const HWND button = ButtonOf(*form);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(IsWindowVisible(button)) << "no window is shown yet";
  driver.ShowActive(*form);
  EXPECT_TRUE(IsWindowVisible(button));
  form->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(button));
  driver.ShowActive(*form);
  form->Close();
  win32::PumpWaitingMessages();
  EXPECT_FALSE(IsWindowVisible(button));
  driver.ShowActive(*form);
  form.reset();
  EXPECT_FALSE(IsWindowVisible(button)) << "a window that goes takes its button along";
}

TEST_F(Taskbar, MinimisingTheWindowMinimisesTheProgramAndTheButtonBringsItBack) {
  TSmallForm form(nullptr);
  driver.ShowActive(form);
  const HWND frame = win32_driver::WindowOf(form);
  const HWND button = ButtonOf(form);
  // The window's own minimise button.
  SendMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  win32::PumpWaitingMessages();
  EXPECT_TRUE(IsIconic(button));
  EXPECT_TRUE(IsWindowVisible(button)) << "the button stays on the taskbar";
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_EQ(driver.ShownProgramName(), "Varnick");

  // A click on the button restores the program: the window is back, as it
  // was, and active.
  SendMessageW(button, WM_SYSCOMMAND, SC_RESTORE, 0);
  win32::PumpWaitingMessages();
  EXPECT_FALSE(IsIconic(button));
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_EQ(GetActiveWindow(), frame);

  // Alt+Tab to the program activates the button's window: the activation
  // goes on to the window.
  SetActiveWindow(button);
  win32::PumpWaitingMessages();
  EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(Taskbar, CloseOnTheButtonClosesTheWindowUnlessItIsWaitingForADialog) {
  TSmallForm form(nullptr);
  driver.ShowActive(form);
  const HWND button = ButtonOf(form);
  // A dialog of the window is open: the window is disabled, and stays.
  form.SetEnabled(false);
  SendMessageW(button, WM_CLOSE, 0, 0);
  win32::PumpWaitingMessages();
  EXPECT_TRUE(driver.ShownVisible(form));
  form.SetEnabled(true);
  SendMessageW(button, WM_CLOSE, 0, 0);
  win32::PumpWaitingMessages();
  EXPECT_FALSE(driver.ShownVisible(form));
  EXPECT_FALSE(IsWindowVisible(button));
  EXPECT_TRUE(IsWindow(button)) << "the button's window lives as long as the program";
}

}  // namespace
