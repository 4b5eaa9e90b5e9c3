// The program's icon on its Win32 windows: every window shows the icon the
// program has now, whether the window was made before the icon was set or
// after, and whether the icon was set before any window existed (as the
// program does) or changed later. A program of its own, because the first
// of these happens once in a process.
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
// After the class library's names, which windows.h would turn into numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "vcl/win32/Win32Control.h"
#include "win32_driver.h"

namespace {

constexpr int kSide = 32;

// The bitmap file of an icon whose pixel (5, 5) has the colour of `index`.
vcl::TBitmap IconWith(int index) {
  vcl::TBitmap bitmap;
  bitmap.ScanLine(5)[5] = static_cast<std::uint8_t>(index);
  return bitmap;
}

// The icon that the system shows for a window: the one handed to it, or
// else its class's.
HICON ShownIcon(HWND window) {
  if (const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))) return icon;
  return reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
}

// The colour (0xRRGGBB) of the icon's pixel (5, 5); none for no icon, or one
// that is gone.
std::optional<std::uint32_t> ColourAt55(HICON icon) {
  ICONINFO parts{};
  if (!icon || !GetIconInfo(icon, &parts)) return std::nullopt;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(kSide * kSide);
  const HDC screen = GetDC(nullptr);
  const int rows = parts.hbmColor ? GetDIBits(screen, parts.hbmColor, 0, kSide, pixels.data(), &info, DIB_RGB_COLORS) : 0;
  ReleaseDC(nullptr, screen);
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  if (rows != kSide) return std::nullopt;
  return pixels[5 * kSide + 5] & 0xFFFFFFu;
}

std::optional<std::uint32_t> ShownColour(HWND window) { return ColourAt55(ShownIcon(window)); }

TEST(ProgramIcon, EveryWindowShowsTheIconTheProgramHasNow) {
  vcl::TApplication application;
  application.Initialize();
  application.SetTitle("Varnick");
  const vcl::TBitmap first = IconWith(9), second = IconWith(12);
  const std::uint32_t firstColour = first.PaletteColor(9), secondColour = second.PaletteColor(12);
  ASSERT_NE(firstColour, secondColour);

  // Set before any window is made, as the program starts.
  ASSERT_TRUE(application.SetIcon(first.FileBytes()));
  vcl::TForm early(nullptr);
  early.Show();
  const HWND earlyFrame = win32_driver::WindowOf(early);
  const HWND button = GetWindow(earlyFrame, GW_OWNER);  // the taskbar's entry
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ShownColour(earlyFrame), firstColour);
  EXPECT_EQ(ShownColour(button), firstColour);

  // Changed while windows stand: they show the new one.
  ASSERT_TRUE(application.SetIcon(second.FileBytes()));
  EXPECT_EQ(ShownColour(earlyFrame), secondColour);
  EXPECT_EQ(ShownColour(button), secondColour);

  // A window made after the change shows the new one too, although its
  // class was registered with the first.
  vcl::TForm late(nullptr);
  late.Show();
  const HWND lateFrame = win32_driver::WindowOf(late);
  EXPECT_EQ(ShownColour(lateFrame), secondColour);
  // And the class's icon is still a whole icon, not one destroyed under it.
  EXPECT_EQ(ColourAt55(reinterpret_cast<HICON>(GetClassLongPtrW(lateFrame, GCLP_HICON))), firstColour);
}

}  // namespace
