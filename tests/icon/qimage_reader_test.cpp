// An independent reader of the bitmap format: Qt's image loader must see
// in our files the size, pixel format, colour table and pixels we meant.
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "icon/bitmap_file.h"
#include "test_support.h"

namespace {

// Compares Qt's 256 colour table entries with IconPalette one by one. The format and table size
// are asserted before the loop, since the table has no meaning for an image that is not indexed
// and table[i] must not run past its end.
void ExpectIconPaletteTable(const QImage& image) {
  ASSERT_EQ(image.width(), 32);
  ASSERT_EQ(image.height(), 32);
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  const QList<QRgb> table = image.colorTable();
  ASSERT_EQ(table.size(), 256);
  for (int i = 0; i < 256; ++i) {
    const icon::RgbColor c = icon::IconPalette[static_cast<std::size_t>(i)];
    EXPECT_EQ(qRed(table[i]), c.red) << i;
    EXPECT_EQ(qGreen(table[i]), c.green) << i;
    EXPECT_EQ(qBlue(table[i]), c.blue) << i;
  }
}

using QImageReading = testing_support::ScratchDir;

TEST_F(QImageReading, LoadsExportsWithOurPaletteAndPixels) {
  // Two uniform frames take the lowest and highest byte value, and the two scrambled ones show a
  // pixel that lands in the wrong place.
  const icon::IconFrame frames[] = {testing_support::FilledFrame(0), testing_support::FilledFrame(255),
                                    testing_support::ScrambledFrame(21), testing_support::ScrambledFrame(22)};
  for (const auto& frame : frames) {
    // The same name serves all four frames, so from the second round on WriteBitmapFile has to
    // replace an existing file and still answer Written.
    const std::string path = Path("export.bmp");
    ASSERT_EQ(icon::WriteBitmapFile(path, icon::BitmapFileForFrame(frame)), icon::BitmapWriteResult::Written);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path), "BMP"));
    ExpectIconPaletteTable(image);
    // Palette indices are compared rather than colours, so a wrong index shows even where two
    // entries would look alike.
    const icon::IconImage expected = icon::DecodeFrame(frame);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(image.pixelIndex(x, y), expected.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)))
            << x << "," << y;
  }
}

// The frame byte landmarks as Qt sees them: (x, y) with y = 0 at the top.
TEST_F(QImageReading, SeesFrameBytesAtTheirCorners) {
  struct Case {
    std::size_t frameByte;
    int x;
    int y;
  };
  // Frame bytes run up a column from the bottom and then on to the next column: byte n is at x = n
  // / 32, y = 31 - n % 32. Byte 32 is thus (1, 31) and byte 1023 is (31, 0).
  const Case cases[] = {{0, 0, 31}, {31, 0, 0}, {32, 1, 31}, {1023, 31, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameByte);
    icon::IconFrame frame = testing_support::FilledFrame(0);
    frame[c.frameByte] = 224;  // red
    const std::string path = Path("corner.bmp");
    ASSERT_EQ(icon::WriteBitmapFile(path, icon::BitmapFileForFrame(frame)), icon::BitmapWriteResult::Written);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path), "BMP"));
    EXPECT_EQ(image.pixel(c.x, c.y), qRgb(255, 0, 0));
    // With the rest of the frame at 0, exactly one non-zero index proves that the byte landed
    // nowhere else as well.
    int lit = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) lit += image.pixelIndex(x, y) != 0;
    EXPECT_EQ(lit, 1);
  }
}

TEST(QImageReadingPlaceholder, LoadsAsAnIndexedIconWithOurPalette) {
  QImage image;
  ASSERT_TRUE(image.load(QString::fromUtf8(VARNICK_SOURCE_DIR "/resources/placeholder.bmp"), "BMP"));
  ExpectIconPaletteTable(image);
  EXPECT_EQ(image.dotsPerMeterX(), 3780);
  EXPECT_EQ(image.dotsPerMeterY(), 3780);
}

}  // namespace
