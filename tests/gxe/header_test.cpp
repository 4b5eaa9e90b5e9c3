/*
 * Checks a header image byte by byte: the type tag test, the fixed-width text fields, and the icon
 * size with the frame count and offsets derived from it. The tests set raw bytes in an image held
 * in memory and compare against literal values, so a mistake in the header code cannot hide in the
 * expectation. Each test builds its own image and shares no state with the others.
 */
#include "gxe/header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using gxe::GxeHeader;

TEST(TypeTest, OnlyTheLittleEndianTag108Passes) {
  // 0x6C is 108, so {0, 0, 0, 0x6C} is the same number in big-endian order. The rows with a 1 in a
  // higher byte would pass if just the first byte were compared.
  const struct {
    std::uint8_t tag[4];
    bool passes;
  } cases[] = {
      {{0x6C, 0, 0, 0}, true},     {{0, 0, 0, 0x6C}, false}, {{0x6C, 0, 0, 1}, false},
      {{0x6C, 0, 1, 0}, false},    {{0, 0, 0, 0}, false},    {{0x6D, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    GxeHeader image{};
    std::memcpy(image.Type_Tag, c.tag, 4);
    EXPECT_EQ(gxe::PassesTypeTest(image), c.passes)
        << int(c.tag[0]) << ' ' << int(c.tag[1]) << ' ' << int(c.tag[2]) << ' ' << int(c.tag[3]);
  }
}

TEST(FieldText, EndsAtTheFirstZeroByteOrTheFieldsEnd) {
  const struct {
    std::vector<std::uint8_t> field;
    std::string text;
  } cases[] = {
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFGH"},
      {{0, 'X', 'Y', 0, 0, 0, 0, 0}, ""},
      {{'A', 'B', 0, 'C', 'D', 0, 0, 0}, "AB"},
      {{0x80, 0xE9, 0xFF, 0x9D, 0, 0, 0, 0}, "\x80\xE9\xFF\x9D"},
  };
  for (const auto& c : cases) EXPECT_EQ(gxe::FieldText(c.field), c.text);
}

TEST(FieldText, AFullIdDoesNotReachIntoTheTitle) {
  GxeHeader image{};
  // Eight letters leave no zero byte in the field, and the title follows directly at 4 + 8 = 12.
  // Reading on to a terminator would give "ABCDEFGHT".
  std::memcpy(image.Game_ID, "ABCDEFGH", 8);
  image.Game_Name[0] = 'T';
  EXPECT_EQ(gxe::FieldText(image.Game_ID), "ABCDEFGH");
  EXPECT_EQ(gxe::FieldText(image.Game_Name), "T");
}

// Stores a text into each field of an image full of 0xAA and checks the whole
// image: the field holds the text and zero bytes, and no other byte moved.
TEST(StoreText, SetsTheWholeFieldAndNothingElse) {
  const struct {
    std::size_t offset;
    std::size_t width;
    std::string text;
  } cases[] = {
      {4, 8, "AB"},
      {4, 8, ""},
      {4, 8, "12345678"},
      {4, 8, "123456789ABC"},  // only the first 8 bytes fit
      {12, 64, std::string(64, 'T')},
      {12, 64, "\x80\xE9\xFF"},
      {76, 32, std::string(32, 'C')},
      {76, 32, "Co"},
  };
  for (const auto& c : cases) {
    GxeHeader image;
    // 0xAA occurs in none of the texts and differs from the zero padding, so an unset byte or a
    // stray write shows up.
    std::memset(image.bytes(), 0xAA, sizeof image);
    std::vector<std::uint8_t> expected(image.bytes(), image.bytes() + sizeof image);
    for (std::size_t i = 0; i < c.width; ++i) {
      expected[c.offset + i] = i < c.text.size() ? static_cast<std::uint8_t>(c.text[i]) : 0;
    }
    gxe::StoreText({image.bytes() + c.offset, c.width}, c.text);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.bytes())) << c.offset << " '" << c.text << "'";
  }
}

TEST(StoreText, BytesAfterTheFirstZeroAreDroppedOnStoringTheTextBack) {
  GxeHeader image{};
  const std::uint8_t id[8] = {'A', 'B', 0, 'C', 'D', 0, 0, 0};
  std::memcpy(image.Game_ID, id, 8);
  gxe::StoreText(image.Game_ID, gxe::FieldText(image.Game_ID));
  const std::uint8_t expected[8] = {'A', 'B', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(image.Game_ID, expected, 8));
}

TEST(FrameCount, ShiftsTheUnsignedIconSizeByTenBits) {
  // The shift rounds down: 5000 bytes hold four whole frames of 1024, and the remaining 904 do not
  // count.
  const struct {
    std::uint32_t size;
    std::uint32_t count;
  } cases[] = {
      {0, 0},      {1024, 1},   {2047, 1},          {2048, 2},          {3071, 2},
      {5000, 4},   {5120, 5},   {0x80000000u, 2097152}, {0xFFFFFFFFu, 4194303},
  };
  for (const auto& c : cases) {
    GxeHeader image{};
    gxe::WriteLittleEndian32(image.Game_Icon_Size, c.size);
    EXPECT_EQ(gxe::IconSize(image), c.size);
    EXPECT_EQ(gxe::FrameCount(gxe::IconSize(image)), c.count) << c.size;
  }
}

TEST(FrameOffset, CountsFrom132InStepsOf1024WithoutOverflow) {
  EXPECT_EQ(gxe::FrameOffset(0), 132u);
  EXPECT_EQ(gxe::FrameOffset(1), 1156u);
  EXPECT_EQ(gxe::FrameOffset(2), 2180u);
  EXPECT_EQ(gxe::FrameOffset(3), 3204u);
  // The last frame of a size with the top bit set lies far past 2 GiB.
  EXPECT_EQ(gxe::FrameOffset(2097151), 132u + 1024ull * 2097151);
  // Size 0xFFFFFFFF gives 4194303 frames, so this is the last index. Its offset, 4294965380, does
  // not fit a signed 32-bit integer.
  EXPECT_EQ(gxe::FrameOffset(4194302), 132u + 1024ull * 4194302);
}

}  // namespace
