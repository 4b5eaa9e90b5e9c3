#include "icon/frame.h"

#include <gtest/gtest.h>

#include "icon/bitmap_file.h"
#include "test_support.h"

namespace {

using icon::kIconSide;

// Where single frame bytes must show up: in the icon image (column, row
// from the top) and in the exported bitmap file (byte offset).
struct Landing {
  std::size_t frameByte;
  std::size_t column;
  std::size_t row;
  std::size_t fileOffset;
  const char* what;
};

constexpr Landing kLandings[] = {
    {0, 0, 31, 1078, "bottom-left"},
    {1, 0, 30, 1110, "left column, second row from the bottom"},
    {31, 0, 0, 2070, "top-left"},
    {32, 1, 31, 1079, "second column, bottom row"},
    {1023, 31, 0, 2101, "top-right, the file's last byte"},
};

// Counts the non-zero entries so a misplaced byte cannot hide behind a right one.
template <typename Range>
std::size_t NonZeroCount(const Range& bytes) {
  std::size_t n = 0;
  for (auto b : bytes) n += b != 0;
  return n;
}

TEST(FrameDecoding, SingleBytesLandOnTheirPixelsAndFileOffsets) {
  constexpr std::uint8_t kMark = 0xC5;
  for (const auto& l : kLandings) {
    SCOPED_TRACE(l.what);
    icon::IconFrame frame = testing_support::FilledFrame(0);
    frame[l.frameByte] = kMark;

    EXPECT_EQ(icon::FrameByteIndex(l.column, l.row), l.frameByte);

    const icon::IconImage image = icon::DecodeFrame(frame);
    EXPECT_EQ(image.at(l.column, l.row), kMark);
    std::size_t lit = 0;
    for (const auto& row : image.rows) lit += NonZeroCount(row);
    EXPECT_EQ(lit, 1u);

    const icon::BitmapFile file = icon::BitmapFileForFrame(frame);
    EXPECT_EQ(file[l.fileOffset], kMark);
    EXPECT_EQ(NonZeroCount(std::span(file).subspan(icon::kPixelArrayOffset)), 1u);
    EXPECT_EQ(icon::kPixelArrayOffset + icon::PixelArrayIndex(l.column, l.row), l.fileOffset);
  }
}

TEST(FrameDecoding, UniformFramesGiveUniformPictures) {
  for (int value : {0, 255}) {
    SCOPED_TRACE(value);
    const auto frame = testing_support::FilledFrame(static_cast<std::uint8_t>(value));
    const icon::IconImage image = icon::DecodeFrame(frame);
    for (std::size_t row = 0; row < kIconSide; ++row)
      for (std::size_t column = 0; column < kIconSide; ++column) ASSERT_EQ(image.at(column, row), value);

    const icon::BitmapFile file = icon::BitmapFileForFrame(frame);
    for (std::size_t at = icon::kPixelArrayOffset; at < file.size(); ++at) ASSERT_EQ(file[at], value) << at;
  }
}

// Read as 32 lines of 32 bytes, a frame is its picture turned a quarter
// turn clockwise: line 0 is the left column read from the bottom up.
TEST(FrameDecoding, FrameLinesAreTheColumnsReadUpwards) {
  const auto frame = testing_support::ScrambledFrame(7);
  const icon::IconImage image = icon::DecodeFrame(frame);
  for (std::size_t line = 0; line < kIconSide; ++line)
    for (std::size_t i = 0; i < kIconSide; ++i)
      ASSERT_EQ(frame[line * kIconSide + i], image.at(line, kIconSide - 1 - i)) << line << "," << i;
}

TEST(FrameDecoding, DecodesTheHeaderImagesIconInPlace) {
  gxe::GxeHeader header{};
  const auto frame = testing_support::ScrambledFrame(11);
  std::copy(frame.begin(), frame.end(), header.Game_Icon);
  EXPECT_EQ(icon::DecodeFrame(header.Game_Icon), icon::DecodeFrame(frame));
}

TEST(FrameDecoding, EncodeAndDecodeAreInverse) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const auto frame = testing_support::ScrambledFrame(seed);
    EXPECT_EQ(icon::EncodeFrame(icon::DecodeFrame(frame)), frame);
    const icon::IconImage image = icon::DecodeFrame(frame);
    EXPECT_EQ(icon::DecodeFrame(icon::EncodeFrame(image)), image);
  }
}

// The pixel array is the frame transposed: pixel array row k (from the
// bottom), column c holds frame byte c * 32 + k.
TEST(PixelArray, IsTheFrameTransposed) {
  const auto frame = testing_support::ScrambledFrame(5);
  const icon::PixelArray pixels = icon::PixelArrayFromFrame(frame);
  for (std::size_t k = 0; k < kIconSide; ++k)
    for (std::size_t c = 0; c < kIconSide; ++c) ASSERT_EQ(pixels[k * kIconSide + c], frame[c * kIconSide + k]);
  EXPECT_EQ(icon::FrameFromPixelArray(pixels), frame);
}

// A bitmap that keeps its pixels bottom row first hands out row r of the
// picture at PixelArrayRowOffset(r); filling rows that way must give the
// same pixel array as the export of the frame.
TEST(PixelArray, FillingRowsFromTheTopMatchesTheExport) {
  const auto frame = testing_support::ScrambledFrame(9);
  icon::PixelArray memory{};
  for (std::size_t row = 0; row < kIconSide; ++row) {
    std::uint8_t* rowPointer = memory.data() + icon::PixelArrayRowOffset(row);
    for (std::size_t column = 0; column < kIconSide; ++column)
      rowPointer[column] = frame[icon::FrameByteIndex(column, row)];
  }
  EXPECT_EQ(memory, icon::PixelArrayFromFrame(frame));
  EXPECT_EQ(icon::PixelArrayRowOffset(kIconSide - 1), 0u);  // bottom row first in memory
  EXPECT_EQ(icon::ImageFromPixelArray(memory), icon::DecodeFrame(frame));
  EXPECT_EQ(icon::PixelArrayFromImage(icon::DecodeFrame(frame)), memory);
}

}  // namespace
