// The bitmap in its file form: rows from the top, the colour table, loading
// and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "icon/palette.h"
#include "posix_test_support.h"
#include "test_support.h"
#include "vcl/Exception.h"
#include "vcl/Graphics.h"

namespace {

using testing_support::Bytes;
using testing_support::ReadAll;
using testing_support::TempDir;
using vcl::TBitmap;

Bytes FileOf(const TBitmap& bitmap) { return Bytes(bitmap.FileBytes().begin(), bitmap.FileBytes().end()); }

TEST(Bitmap, NewBitmapIsAWholeFileOfThirtyTwoByThirtyTwo) {
  TBitmap bitmap;
  const Bytes file = FileOf(bitmap);
  ASSERT_EQ(file.size(), 2102u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_TRUE(std::all_of(file.begin() + 1078, file.end(), [](std::uint8_t b) { return b == 0; }));
  // And in a form that loading accepts.
  TBitmap copy;
  EXPECT_NO_THROW(copy.LoadFromBytes(file));
}

class ScanLines : public ::testing::TestWithParam<int> {};

TEST_P(ScanLines, RowCountsFromTheTopWhileTheFileStoresTheBottomFirst) {
  const int row = GetParam();
  TBitmap bitmap;
  const std::uint8_t* start = bitmap.FileBytes().data();
  EXPECT_EQ(bitmap.ScanLine(row) - start, 1078 + (31 - row) * 32);
  const TBitmap& constant = bitmap;
  EXPECT_EQ(constant.ScanLine(row) - start, 1078 + (31 - row) * 32);

  // Writing through the row lands at that file offset.
  bitmap.ScanLine(row)[5] = 0xAB;
  EXPECT_EQ(bitmap.FileBytes()[1078 + (31 - row) * 32 + 5], 0xAB);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanLines, ::testing::Values(0, 1, 16, 30, 31));

TEST(Bitmap, ScanLineOutsideTheBitmapFails) {
  TBitmap bitmap;
  EXPECT_THROW(bitmap.ScanLine(-1), vcl::Exception);
  EXPECT_THROW(bitmap.ScanLine(32), vcl::Exception);
}

// The icon's file form with pixels of every value.
Bytes ValidFile() {
  TBitmap bitmap;
  Bytes file = FileOf(bitmap);
  for (std::size_t i = 1078; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 31);
  return file;
}

TEST(Bitmap, LoadsTheFileFormWithItsPixels) {
  const Bytes file = ValidFile();
  TBitmap bitmap;
  bitmap.LoadFromBytes(file);
  EXPECT_EQ(FileOf(bitmap), file);
  EXPECT_EQ(bitmap.ScanLine(0)[0], file[1078 + 31 * 32]);
  EXPECT_EQ(bitmap.ScanLine(31)[31], file[1078 + 31]);
}

TEST(Bitmap, ColourTableIsTheIconPaletteAsTheFileHoldsIt) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(ValidFile());
  const Bytes file = FileOf(bitmap);
  for (int i = 0; i < 256; ++i) {
    const icon::RgbColor want = icon::IconPalette[static_cast<std::size_t>(i)];
    const std::uint32_t rgb = bitmap.PaletteColor(i);
    EXPECT_EQ(rgb, static_cast<std::uint32_t>(want.red << 16 | want.green << 8 | want.blue)) << i;
    // The file's table holds blue, green, red and a reserved byte.
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(i);
    EXPECT_EQ(rgb, static_cast<std::uint32_t>(file[at + 2] << 16 | file[at + 1] << 8 | file[at])) << i;
  }
  // Indices outside the table read its nearest end.
  EXPECT_EQ(bitmap.PaletteColor(-1), bitmap.PaletteColor(0));
  EXPECT_EQ(bitmap.PaletteColor(256), bitmap.PaletteColor(255));
}

struct BadFile {
  const char* name;
  std::size_t offset;  // byte to spoil, or the new size when resize is set
  std::uint8_t value;
  bool resize;
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedAndLeaveTheBitmapAsItWas) {
  const BadFile& c = GetParam();
  Bytes file = ValidFile();
  if (c.resize)
    file.resize(c.offset);
  else
    file[c.offset] = c.value;
  TBitmap bitmap;
  const Bytes before = FileOf(bitmap);
  EXPECT_THROW(bitmap.LoadFromBytes(file), vcl::Exception);
  EXPECT_EQ(FileOf(bitmap), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFiles,
                         ::testing::Values(BadFile{"Short", 2101, 0, true}, BadFile{"Long", 2103, 0, true},
                                           BadFile{"Empty", 0, 0, true}, BadFile{"NotB", 0, 'X', false},
                                           BadFile{"NotM", 1, 'X', false},
                                           BadFile{"PixelsElsewhere", 10, 0x35, false},
                                           BadFile{"Wider", 18, 33, false}, BadFile{"TopDown", 25, 0xFF, false},
                                           BadFile{"FourBits", 28, 4, false},
                                           BadFile{"Compressed", 30, 1, false},
                                           BadFile{"OtherResolution", 38, 0, false},
                                           BadFile{"OtherColour", 54 + 4 * 7 + 2, 0x33, false}),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(Bitmap, SavesItsExactFileForm) {
  TempDir dir;
  TBitmap bitmap;
  bitmap.LoadFromBytes(ValidFile());
  bitmap.ScanLine(0)[0] = 0x5A;
  const std::string path = dir.file("frame.bmp");
  bitmap.SaveToFile(path);
  EXPECT_EQ(ReadAll(path), FileOf(bitmap));

  vcl::TPicture picture;
  picture.SetBitmap(&bitmap);
  const std::string other = dir.file("picture.bmp");
  picture.SaveToFile(other);
  EXPECT_EQ(ReadAll(other), FileOf(bitmap));
}

TEST(Bitmap, SaveIntoAMissingFolderCannotCreateTheFile) {
  TempDir dir;
  const std::string path = dir.file("missing/frame.bmp");
  TBitmap bitmap;
  try {
    bitmap.SaveToFile(path);
    FAIL() << "saved";
  } catch (const vcl::EFCreateError& failure) {
    EXPECT_EQ(failure.Message(), "Cannot create file " + path);
  }
}

// A write cut off part-way, as on a full disk: the stream error of the class
// library, and the file keeps the bytes written before.
TEST(Bitmap, SaveCutOffPartWayIsAStreamWriteError) {
  TempDir dir;
  const std::string path = dir.file("cut.bmp");
  TBitmap bitmap;
  bitmap.LoadFromBytes(ValidFile());
  const std::string thrown = testing_support::RunWithFileSizeLimit(100, [&]() -> std::string {
    try {
      bitmap.SaveToFile(path);
    } catch (const vcl::EWriteError& failure) {
      return failure.Message();
    }
    return "saved";
  });
  EXPECT_EQ(thrown, "Stream write error");
  // The picture is put in place only when whole: a cut-off save leaves no
  // part of it under the name.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Picture, TakesTheBitmapAndTellsItsOwnerEachTime) {
  vcl::TPicture picture;
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  TBitmap bitmap;
  bitmap.LoadFromBytes(ValidFile());

  picture.SetBitmap(&bitmap);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(FileOf(*picture.Bitmap()), FileOf(bitmap));
  EXPECT_NE(picture.Bitmap(), &bitmap);  // a copy: the picture owns its bitmap

  // Its own bitmap, filled row by row, as the icon view is drawn.
  picture.Bitmap()->ScanLine(3)[4] = 9;
  picture.SetBitmap(picture.Bitmap());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(picture.Bitmap()->ScanLine(3)[4], 9);

  // Or, changed in place, it just says so.
  picture.Bitmap()->ScanLine(3)[5] = 8;
  picture.Changed();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(picture.Bitmap()->ScanLine(3)[5], 8);
}

}  // namespace
