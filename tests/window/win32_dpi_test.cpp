// Moved to a monitor of another DPI, the window lays itself out again at
// that DPI: the program declares itself aware of each monitor's DPI, so the
// system scales nothing for it.
#include "win32_screen.h"
#include "window_fixture.h"

namespace {

using namespace window_testing;

int Scaled(int length, int dpi) {
  if (dpi == 96) return length;
  const int now = win32::WindowFontTextHeight(dpi), base = win32::WindowFontTextHeight(96);
  return (length * now + base / 2) / base;
}

TEST_F(WindowTest, OnAMonitorOfAnotherDpiTheWindowLaysItselfOutAgain) {
  form->Show();
  const int start = win32::DpiInUse();
  const int fontAtStart = win32::FontHeightOf(*form->Edit_Game_Name);
  ASSERT_GT(fontAtStart, 0);
  // There and back: the second step leaves the window as the other tests
  // expect it.
  for (const int dpi : {start * 3 / 2, start}) {
    SCOPED_TRACE(dpi);
    const win32::Box before = win32::OuterBox(*form);
    win32::MoveToMonitorOfDpi(*form, dpi, 40, 30);
    EXPECT_EQ(win32::DpiInUse(), dpi);

    const win32::Box outer = win32::OuterBox(*form);
    EXPECT_EQ(outer.left, before.left + 40) << "in the place the system suggests";
    EXPECT_EQ(outer.top, before.top + 30);
    const win32::Box client = win32::ClientBox(*form);
    EXPECT_EQ(client.width, Scaled(523, dpi));
    EXPECT_EQ(client.height, Scaled(200, dpi));
    EXPECT_EQ(form->ClientWidth(), 523) << "the window's own measures stay at 96 DPI";

    // A control on the form and one inside the frame, where the description
    // puts them, scaled.
    const win32::Box load = win32::PlaceIn(*form, *form->Button_Load);
    EXPECT_EQ(load.left, Scaled(16, dpi));
    EXPECT_EQ(load.top, Scaled(160, dpi));
    EXPECT_EQ(load.width, Scaled(49, dpi));
    EXPECT_EQ(load.height, Scaled(25, dpi));
    const win32::Box name = win32::PlaceIn(*form, *form->Edit_Game_Name);
    EXPECT_EQ(name.left, Scaled(16, dpi) + Scaled(72, dpi));
    EXPECT_EQ(name.width, Scaled(393, dpi));
    EXPECT_NEAR(win32::FontHeightOf(*form->Edit_Game_Name), Scaled(fontAtStart, dpi), 1);
  }
}

}  // namespace
