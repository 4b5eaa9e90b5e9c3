// varnick_make_ico turns the program's icon bitmap into the .ico file that the
// Windows resource script embeds as MAINICON. The expected icons here are laid
// out field by field from the icon file format, not by the tool's code.
#include <gtest/gtest.h>

#include <filesystem>

#include "system_test_support.h"
#include "test_support.h"

namespace {

using testing_support::Bytes;

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct BitmapShape {
  std::int32_t width = 32;
  std::int32_t height = 32;  // negative: rows stored top-down
  std::uint16_t bits = 8;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;  // 0: all 256
};

// Colour i of the table is (i, 255 - i, i * 7) and the pixel at (x, y) of the
// picture (y counted from the top) has index x * 8 + y, so that every row and
// every colour differs.
std::uint8_t PixelAt(int x, int yFromTop) { return static_cast<std::uint8_t>(x * 8 + yFromTop); }

Bytes MakeBitmap(const BitmapShape& shape) {
  const std::uint32_t colors = shape.colorsUsed ? shape.colorsUsed : 256;
  const std::uint32_t rows = static_cast<std::uint32_t>(shape.height < 0 ? -shape.height : shape.height);
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(shape.width) * shape.bits / 8 + 3) & ~3u;
  const std::uint32_t offset = 14 + 40 + colors * 4;
  Bytes b{'B', 'M'};
  Put32(b, offset + rowBytes * rows);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(shape.width));
  Put32(b, static_cast<std::uint32_t>(shape.height));
  Put16(b, 1);
  Put16(b, shape.bits);
  Put32(b, shape.compression);
  Put32(b, rowBytes * rows);
  Put32(b, 3780);
  Put32(b, 3780);
  Put32(b, shape.colorsUsed);
  Put32(b, 0);
  for (std::uint32_t i = 0; i < colors; ++i) {
    b.push_back(static_cast<std::uint8_t>(i * 7));  // blue
    b.push_back(static_cast<std::uint8_t>(255 - i));
    b.push_back(static_cast<std::uint8_t>(i));
    b.push_back(0);
  }
  for (std::uint32_t stored = 0; stored < rows; ++stored) {
    const int yFromTop = shape.height < 0 ? static_cast<int>(stored) : static_cast<int>(rows - 1 - stored);
    for (std::uint32_t x = 0; x < rowBytes; ++x) b.push_back(PixelAt(static_cast<int>(x), yFromTop));
  }
  return b;
}

// The icon file of one 32 x 32 image in 256 colours, opaque everywhere.
Bytes ExpectedIcon(std::uint32_t colorsGiven) {
  Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  ico.insert(ico.end(), {32, 32, 0, 0});
  Put16(ico, 1);
  Put16(ico, 8);
  Put32(ico, 40 + 1024 + 1024 + 128);
  Put32(ico, 22);
  Put32(ico, 40);
  Put32(ico, 32);
  Put32(ico, 64);
  Put16(ico, 1);
  Put16(ico, 8);
  Put32(ico, 0);
  Put32(ico, 1024 + 128);
  for (int i = 0; i < 4; ++i) Put32(ico, 0);
  for (std::uint32_t i = 0; i < 256; ++i) {
    const bool given = i < colorsGiven;
    ico.push_back(given ? static_cast<std::uint8_t>(i * 7) : 0);
    ico.push_back(given ? static_cast<std::uint8_t>(255 - i) : 0);
    ico.push_back(given ? static_cast<std::uint8_t>(i) : 0);
    ico.push_back(0);
  }
  for (int stored = 0; stored < 32; ++stored)
    for (int x = 0; x < 32; ++x) ico.push_back(PixelAt(x, 31 - stored));
  ico.resize(ico.size() + 128, 0);
  return ico;
}

using MakeIco = testing_support::ScratchDir;

TEST_F(MakeIco, KeepsTheColourTableAndEveryPixelOfTheBitmap) {
  const struct {
    const char* name;
    BitmapShape shape;
    std::uint32_t colorsGiven;
  } cases[] = {
      {"bottom-up", {}, 256},
      {"top-down", {.height = -32}, 256},
      {"short colour table", {.colorsUsed = 200}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = Path("in.bmp");
    const std::string out = Path("out.ico");
    testing_support::WriteAll(in, MakeBitmap(c.shape));
    const auto run = testing_support::RunProgram(VARNICK_MAKE_ICO_TOOL, {in, out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(testing_support::ReadAll(out), ExpectedIcon(c.colorsGiven));
    std::filesystem::remove(out);
  }
}

TEST_F(MakeIco, RefusesWhatIsNoIconBitmapAndWritesNothing) {
  const struct {
    const char* name;
    Bytes bitmap;
  } cases[] = {
      {"24 bits a pixel", MakeBitmap({.bits = 24})},
      {"16 x 16", MakeBitmap({.width = 16, .height = 16})},
      {"run-length compressed", MakeBitmap({.compression = 1})},
      {"cut short", [] {
         Bytes b = MakeBitmap({});
         b.resize(b.size() - 1);
         return b;
       }()},
      {"no bitmap", testing_support::AsBytes("GXE?")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = Path("in.bmp");
    testing_support::WriteAll(in, c.bitmap);
    const auto run = testing_support::RunProgram(VARNICK_MAKE_ICO_TOOL, {in, Path("out.ico")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_FALSE(run.err.empty());
    // Only the input is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(MakeIco, MakesTheProgramIconFromTheCommittedPicture) {
  const std::string out = Path("mainicon.ico");
  const std::string in = std::string(VARNICK_SOURCE_DIR) + "/resources/mainicon.bmp";
  const auto run = testing_support::RunProgram(VARNICK_MAKE_ICO_TOOL, {in, out});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const Bytes bmp = testing_support::ReadAll(in);
  const Bytes ico = testing_support::ReadAll(out);
  ASSERT_EQ(ico.size(), 22u + 40 + 1024 + 1024 + 128);
  // Colour table and bottom-up rows as in the committed bitmap.
  EXPECT_TRUE(std::equal(bmp.begin() + 54, bmp.end(), ico.begin() + 22 + 40));
}

}  // namespace
