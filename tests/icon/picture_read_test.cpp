// The picture reader: every valid form of the three formats that holds a
// 32 x 32 picture is read, animated GIFs are put together as image viewers
// show them, and a damaged file is refused whole.
#include "icon/picture_read.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "picture_bytes.h"
#include "test_support.h"

namespace {

using icon::RgbaColor;
using icon::RgbaPicture;
using testing_support::BmpFile;
using testing_support::BmpLayout;
using testing_support::Bytes;
using testing_support::GifFile;
using testing_support::GifFrameLayout;
using testing_support::PackBmpRows;
using testing_support::PngFile;
using testing_support::Rgb;

// Same() compares the colour channels as well as alpha, so an uncovered pixel has to come back as
// exactly these four zeros; transparent red would count as a difference.
constexpr RgbaColor kClear{0, 0, 0, 0};

// Eight colours every form can hold exactly, 5-bit channels included.
const std::vector<Rgb> kColours = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

// Always opaque. at() throws for an index past the eight colours, so a mistyped index in a case
// fails loudly instead of reading past the table.
RgbaColor Colour(std::size_t index) {
  const Rgb& c = kColours.at(index);
  return {c[0], c[1], c[2], 255};
}

bool Same(const RgbaColor& a, const RgbaColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::string Describe(const RgbaColor& c) {
  return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
         std::to_string(c.alpha) + ")";
}

// The first pixel that differs, or "" when none does.
std::string Difference(const RgbaPicture& got, const RgbaPicture& want) {
  // Returning text instead of a bool lets the tests compare with "" and have a failure print the
  // pixel's column, row and both colours. Pixel 70, for example, is reported as (6,2).
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (!Same(got[k], want[k])) {
      return "pixel (" + std::to_string(k % 32) + "," + std::to_string(k / 32) + ") is " + Describe(got[k]) +
             ", expected " + Describe(want[k]);
    }
  }
  return "";
}

// A picture painted by rectangles, as the expected result of a case.
struct Painted {
  // Rows top first, 32 pixels each, so pixel (x, y) is entry y * 32 + x.
  RgbaPicture pixels;
  explicit Painted(RgbaColor background = kClear) { pixels.fill(background); }
  Painted& Fill(int left, int top, int width, int height, RgbaColor colour) {
    // Clamping both ends keeps a rectangle that reaches past the picture from writing outside the
    // array. Rows run from max(top, 0) up to min(top + height, 32), so top 26 with height 12
    // paints rows 26 to 31.
    for (int y = std::max(top, 0); y < std::min(top + height, 32); ++y) {
      for (int x = std::max(left, 0); x < std::min(left + width, 32); ++x) pixels[static_cast<std::size_t>(y * 32 + x)] = colour;
    }
    // Returning the object allows chained calls. They apply in order, so a later rectangle covers
    // an earlier one, and filling with kClear cuts a hole.
    return *this;
  }
};

// The index of each pixel of the reference picture: stripes of all eight colours.
std::uint32_t ReferenceIndex(int x, int y, std::uint32_t colours) { return static_cast<std::uint32_t>((x / 4 + y) % static_cast<int>(colours)); }

// Pixel (5, 3) has index (5 / 4 + 3) % 8 = 4, yellow, and with two colours 4 % 2 = 0, black. The
// stripes are four pixels wide and move on by one colour per row, so rows 0 and 31 start with
// indices 0 and 7 and a picture read upside down does not match.
RgbaPicture Reference(std::uint32_t colours) {
  RgbaPicture picture;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) picture[static_cast<std::size_t>(y * 32 + x)] = Colour(ReferenceIndex(x, y, colours));
  }
  return picture;
}

// A GIF frame of one colour index. The disposal says what happens to the canvas before the next
// frame is drawn: 0 and 1 leave the frame there, 2 clears its rectangle, 3 brings back what was
// there before it.
GifFrameLayout Solid(int left, int top, int width, int height, std::uint8_t index, int disposal = 1) {
  GifFrameLayout f;
  f.left = left, f.top = top, f.width = width, f.height = height, f.disposal = disposal;
  // One index for each pixel of the frame's own rectangle, including those beyond the screen: a 40
  // x 48 frame carries 1920 indices although at most 1024 can show.
  f.indices.assign(static_cast<std::size_t>(width * height), index);
  return f;
}

// ---- GIF frames put together --------------------------------------------------

struct GifCase {
  // Becomes the last part of the test name, where googletest accepts only letters, digits and
  // underscores. It also has to be unique within its suite.
  const char* name;
  std::vector<GifFrameLayout> frames;
  // One picture per entry of frames: the whole canvas just after that frame is drawn, before its
  // own disposal takes effect. A disposal therefore shows up only in the following picture.
  std::vector<RgbaPicture> shown;
};

class GifComposition : public testing::TestWithParam<GifCase> {};

TEST_P(GifComposition, FramesAreShownAsImageViewersShowThem) {
  const GifCase& c = GetParam();
  const icon::PictureRead read = icon::ReadPictures(GifFile(32, 32, kColours, c.frames));
  ASSERT_TRUE(read.ok()) << read.reason;
  // Has to stop the test on a mismatch, because the loop below indexes read.pictures by the
  // expected count.
  ASSERT_EQ(read.pictures.size(), c.shown.size());
  for (std::size_t k = 0; k < c.shown.size(); ++k) {
    EXPECT_EQ(Difference(read.pictures[k], c.shown[k]), "") << "frame " << k;
  }
}

// Pixels whose column and row add up to an even number, (0, 0) included, get the transparent
// index; the others keep the given one. The case below uses 5 as transparent, which is cyan in
// kColours, so a reader that ignored transparency would paint cyan squares.
GifFrameLayout Checkered(std::uint8_t index, int transparent) {
  GifFrameLayout f = Solid(0, 0, 32, 32, index);
  f.transparent = transparent;
  for (std::size_t k = 0; k < f.indices.size(); ++k) {
    if ((k / 32 + k % 32) % 2 == 0) f.indices[k] = static_cast<std::uint8_t>(transparent);
  }
  return f;
}

// The expected picture for Checkered: the same parity test, with the colour beneath on even pixels
// and the frame's own colour on odd ones. Both functions must keep the same parity.
RgbaPicture CheckeredOver(RgbaColor under, RgbaColor over) {
  RgbaPicture p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = (k / 32 + k % 32) % 2 == 0 ? under : over;
  return p;
}

// Row y holds index y % 8, matching RowStripes. Interlaced GIF data sends rows 0, 8, 16 and 24
// first, then 4, 12 and so on; keeping that order would put four rows of colour 0 at the top.
GifFrameLayout Interlaced() {
  GifFrameLayout f = Solid(0, 0, 32, 32, 0);
  f.interlaced = true;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) f.indices[static_cast<std::size_t>(y * 32 + x)] = static_cast<std::uint8_t>(y % 8);
  }
  return f;
}

// k / 32 % 8 works from left to right: first the row, then the row modulo 8. Pixel 330 is in row
// 10 and gets colour 2.
RgbaPicture RowStripes() {
  RgbaPicture p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = Colour(k / 32 % 8);
  return p;
}

// Index 1 is (40, 50, 60) in this table but red in the global one, so the case tells whether the
// frame's own table takes precedence.
GifFrameLayout WithLocalTable() {
  GifFrameLayout f = Solid(0, 0, 32, 32, 1);
  f.localTable = {{10, 20, 30}, {40, 50, 60}};
  return f;
}

// These read kColours, which is filled at start-up. Objects at namespace scope are initialised in
// the order they are defined, so these have to stay below it.
const RgbaColor kRed = Colour(1), kGreen = Colour(2), kBlue = Colour(3), kWhite = Colour(7);

// Points the expected pictures rest on: the canvas starts transparent, so restoring after a first
// frame with disposal 3 leaves it clear, not red. Disposal 2 clears to transparent, not to a table
// colour, and only inside the frame's rectangle. A 10 x 12 frame at (28, 26) shows just 4 x 6
// pixels. A frame wholly outside still yields a picture, and its disposal 2 must clear nothing on
// the canvas.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifComposition,
    testing::Values(
        // An editor's usual animation: a background, then marks that each
        // go away again (disposal 3) before the next one is drawn.
        GifCase{"RestoreToPrevious",
                {Solid(0, 0, 32, 32, 1), Solid(4, 4, 8, 8, 3, 3), Solid(20, 20, 4, 4, 2, 3), Solid(0, 0, 2, 2, 7, 1)},
                {Painted(kRed).pixels, Painted(kRed).Fill(4, 4, 8, 8, kBlue).pixels,
                 Painted(kRed).Fill(20, 20, 4, 4, kGreen).pixels, Painted(kRed).Fill(0, 0, 2, 2, kWhite).pixels}},
        GifCase{"RestoreToPreviousOnTheFirstFrame",
                {Solid(0, 0, 32, 32, 1, 3), Solid(0, 0, 4, 4, 2)},
                {Painted(kRed).pixels, Painted().Fill(0, 0, 4, 4, kGreen).pixels}},
        GifCase{"RestoreToBackgroundClearsToTransparent",
                {Solid(0, 0, 32, 32, 1, 1), Solid(8, 8, 8, 8, 3, 2), Solid(0, 0, 4, 4, 2)},
                {Painted(kRed).pixels, Painted(kRed).Fill(8, 8, 8, 8, kBlue).pixels,
                 Painted(kRed).Fill(8, 8, 8, 8, kClear).Fill(0, 0, 4, 4, kGreen).pixels}},
        GifCase{"NoDisposalKeepsTheFrame",
                {Solid(0, 0, 32, 32, 1, 0), Solid(8, 8, 8, 8, 3, 0), Solid(0, 0, 4, 4, 2, 0)},
                {Painted(kRed).pixels, Painted(kRed).Fill(8, 8, 8, 8, kBlue).pixels,
                 Painted(kRed).Fill(8, 8, 8, 8, kBlue).Fill(0, 0, 4, 4, kGreen).pixels}},
        GifCase{"FirstFrameSmallerThanTheScreenLeavesTheRestTransparent",
                {Solid(10, 12, 6, 5, 7)},
                {Painted().Fill(10, 12, 6, 5, kWhite).pixels}},
        GifCase{"FrameReachingPastTheScreenIsClipped",
                {Solid(0, 0, 32, 32, 1), Solid(28, 26, 10, 12, 3)},
                {Painted(kRed).pixels, Painted(kRed).Fill(28, 26, 4, 6, kBlue).pixels}},
        GifCase{"FrameLargerThanTheScreenIsClipped",
                {Solid(0, 0, 40, 48, 2)},
                {Painted(kGreen).pixels}},
        GifCase{"FrameOutsideTheScreenShowsTheCanvasUnchanged",
                {Solid(0, 0, 32, 32, 1), Solid(40, 40, 8, 8, 3, 2), Solid(0, 0, 1, 1, 2)},
                {Painted(kRed).pixels, Painted(kRed).pixels, Painted(kRed).Fill(0, 0, 1, 1, kGreen).pixels}},
        GifCase{"TransparentIndexLetsTheCanvasShowThrough",
                {Solid(0, 0, 32, 32, 1), Checkered(3, 5)},
                {Painted(kRed).pixels, CheckeredOver(kRed, kBlue)}},
        GifCase{"InterlacedRowsLandInTheirPlace", {Interlaced()}, {RowStripes()}},
        GifCase{"LocalColourTable", {WithLocalTable()}, {Painted(RgbaColor{40, 50, 60, 255}).pixels}}),
    [](const testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

// ---- BMP forms -------------------------------------------------------------------

// The reference picture as a BMP of the given form; rows bottom-up unless the
// height is negative.
BmpLayout ReferenceBmp(int headerSize, int bits, int compression, bool topDown) {
  BmpLayout layout;
  // The header size tells the BMP versions apart: 12 is the core header, 40 the info header, 108
  // is V4 and 124 is V5.
  layout.headerSize = headerSize;
  layout.bits = bits;
  layout.compression = compression;
  layout.height = topDown ? -32 : 32;
  // One bit can name only two colours, so that form holds the two-colour reference. The colours
  // field of its BmpCase has to say 2 as well, or the comparison is made with the wrong picture.
  const std::uint32_t colours = bits == 1 ? 2 : 8;
  if (bits <= 8) {
    layout.table.assign(kColours.begin(), kColours.begin() + colours);
    // A core header has no field for the number of colours, so its table must have all 2^bits
    // entries. The eight colours are padded with black to 256 for 8 bits; for 1 bit the table
    // already has its two.
    layout.tableEntries = headerSize == 12 ? 0 : colours;
    if (headerSize == 12) layout.table.resize(std::size_t{1} << bits, Rgb{0, 0, 0});
  }
  std::vector<std::vector<std::uint32_t>> rows;
  for (int k = 0; k < 32; ++k) {
    // k counts rows in stored order and y in picture order. Bottom-up, stored row 0 is picture row
    // 31; top-down the two agree.
    const int y = topDown ? k : 31 - k;
    std::vector<std::uint32_t> row;
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t index = ReferenceIndex(x, y, colours);
      const Rgb& c = kColours[index];
      switch (bits) {
        // Blue goes in the lowest byte and red in the third, the BMP channel order once the value
        // is written low byte first.
        case 24: row.push_back(static_cast<std::uint32_t>(c[2] | c[1] << 8 | c[0] << 16)); break;
        case 16:
          // With compression 3 the channels have 5, 6 and 5 bits and must fit the masks set below:
          // full red is 31 << 11 = 0xF800. Without it they have 5 each, and full red is 31 << 10 =
          // 0x7C00. Every channel in kColours is 0 or 255, so dropping the low bits loses nothing.
          row.push_back(compression == 3 ? static_cast<std::uint32_t>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3)
                                         : static_cast<std::uint32_t>((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3));
          break;
        case 32: row.push_back(static_cast<std::uint32_t>(c[2] | c[1] << 8 | c[0] << 16 | 0xFFu << 24)); break;
        default: row.push_back(index);
      }
    }
    rows.push_back(row);
  }
  if (compression == 3 && bits == 16) layout.masks = {0xF800, 0x07E0, 0x001F};
  // The fourth mask declares the top byte as alpha, which the 32-bit pixels above set to 255. The
  // 16-bit form has no alpha and gives three masks.
  if (compression == 3 && bits == 32) layout.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  if (compression == 1 || compression == 2) {
    // Each row as runs of equal pixels, then an end-of-row mark.
    for (const auto& row : rows) {
      for (std::size_t x = 0; x < row.size();) {
        // The count is stored in one byte, hence the limit of 255. The reference stripes give
        // eight runs of four pixels in each row.
        std::size_t run = 1;
        while (x + run < row.size() && row[x + run] == row[x] && run < 255) ++run;
        layout.pixels.push_back(static_cast<std::uint8_t>(run));
        // In the 4-bit form the byte holds two pixels that alternate along the run, so a single
        // colour goes into both halves: index 5 becomes 0x55.
        layout.pixels.push_back(static_cast<std::uint8_t>(compression == 2 ? row[x] << 4 | row[x] : row[x]));
        x += run;
      }
      layout.pixels.insert(layout.pixels.end(), {0, 0});
    }
    // Marks the end of the bitmap, after the end-of-row mark of the last row. The case
    // BmpRunLengthWithoutItsEnd cuts off two bytes to remove it, so it has to stay last.
    layout.pixels.insert(layout.pixels.end(), {0, 1});
  } else {
    layout.pixels = PackBmpRows(rows, bits);
  }
  return layout;
}

struct BmpCase {
  const char* name;
  BmpLayout layout;
  std::uint32_t colours;
};

class BmpForms : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpForms, EveryFormOfA32By32PictureIsRead) {
  const icon::PictureRead read = icon::ReadPictures(BmpFile(GetParam().layout));
  ASSERT_TRUE(read.ok()) << read.reason;
  ASSERT_EQ(read.pictures.size(), 1u);
  EXPECT_EQ(Difference(read.pictures[0], Reference(GetParam().colours)), "");
}

// The arguments of ReferenceBmp are header size, bits per pixel, compression (0 none, 1 and 2
// run-length for 8 and 4 bits, 3 channel masks) and whether rows are stored top-down. The number
// after it is the count of colours in the expected picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpForms,
    testing::Values(BmpCase{"Core8Bit", ReferenceBmp(12, 8, 0, false), 8},
                    BmpCase{"Core1Bit", ReferenceBmp(12, 1, 0, false), 2},
                    BmpCase{"OneBit", ReferenceBmp(40, 1, 0, false), 2},
                    BmpCase{"FourBit", ReferenceBmp(40, 4, 0, false), 8},
                    BmpCase{"EightBit", ReferenceBmp(40, 8, 0, false), 8},
                    BmpCase{"EightBitTopDown", ReferenceBmp(40, 8, 0, true), 8},
                    BmpCase{"Rgb555", ReferenceBmp(40, 16, 0, false), 8},
                    BmpCase{"Rgb565BitFields", ReferenceBmp(40, 16, 3, false), 8},
                    BmpCase{"TwentyFourBit", ReferenceBmp(40, 24, 0, false), 8},
                    BmpCase{"TwentyFourBitTopDown", ReferenceBmp(40, 24, 0, true), 8},
                    BmpCase{"ThirtyTwoBit", ReferenceBmp(40, 32, 0, false), 8},
                    BmpCase{"ThirtyTwoBitV5BitFields", ReferenceBmp(124, 32, 3, false), 8},
                    BmpCase{"ThirtyTwoBitV4TopDown", ReferenceBmp(108, 32, 3, true), 8},
                    BmpCase{"RunLength8", ReferenceBmp(40, 8, 1, false), 8},
                    BmpCase{"RunLength4", ReferenceBmp(40, 4, 2, false), 8}),
    [](const testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.name); });

TEST(BmpAlpha, AlphaCountsInA32BitPictureOnlyWhenSomePixelHasIt) {
  // Fourth byte 0 everywhere: unused, the picture is opaque.
  BmpLayout opaque = ReferenceBmp(40, 32, 0, false);
  // Stepping by four from byte 3 hits the fourth byte of each pixel only because 32-bit rows need
  // no padding: 32 pixels are exactly 128 bytes.
  for (std::size_t k = 3; k < opaque.pixels.size(); k += 4) opaque.pixels[k] = 0;
  icon::PictureRead read = icon::ReadPictures(BmpFile(opaque));
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(Difference(read.pictures[0], Reference(8)), "");

  // One pixel with alpha: every fourth byte is alpha, the zeros transparent.
  opaque.pixels[3] = 255;
  read = icon::ReadPictures(BmpFile(opaque));
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.pictures[0][31 * 32].alpha, 255);  // the first pixel stored is the bottom row's first
  // The top-left pixel's fourth byte is still 0 from the loop above. The same byte that was
  // ignored in the first read now makes the pixel transparent.
  EXPECT_EQ(read.pictures[0][0].alpha, 0);
}

// ---- Refusals --------------------------------------------------------------------

Bytes Cut(Bytes bytes, std::size_t keep) {
  // keep must not exceed the size, since resize would then append zeros instead of cutting.
  bytes.resize(keep);
  return bytes;
}

// Built the same way on each call, so a case may call it twice, once for the bytes and once for
// their size. The signature and screen descriptor take 13 bytes and the colour table 24, so a cut
// at 20 falls inside the table. The last byte is the trailer.
Bytes FourFrameGif() {
  return GifFile(32, 32, kColours,
                 {Solid(0, 0, 32, 32, 1), Solid(4, 4, 8, 8, 3, 3), Solid(20, 20, 4, 4, 2, 3), Solid(0, 0, 2, 2, 7)});
}

Bytes PlainPng(int width, int height) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    // Each PNG row starts with its filter type, and 0 means unfiltered. A row of 32 RGB pixels is
    // thus 97 bytes.
    rows.push_back(0);
    for (int x = 0; x < width * 3; ++x) rows.push_back(static_cast<std::uint8_t>(x + y));
  }
  // Bit depth 8 and colour type 2, which is RGB without alpha. The file ends with an empty IEND
  // chunk of 12 bytes (length, type, checksum), which is why PngWithoutItsEnd cuts off 12.
  return PngFile(width, height, 8, 2, rows);
}

// A PNG whose one IDAT chunk is empty: no image data at all.
Bytes PngWithEmptyImageData() {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Width and height as four bytes each, high byte first, then bit depth 8, colour type 2, and
  // zeros for compression, filter method and no interlacing.
  Bytes header{0, 0, 0, 32, 0, 0, 0, 32, 8, 2, 0, 0, 0};
  testing_support::PutPngChunk(out, "IHDR", header);
  testing_support::PutPngChunk(out, "IDAT", {});
  testing_support::PutPngChunk(out, "IEND", {});
  return out;
}

// Works on its own copy and returns it, so a case can change one field of a finished layout within
// a single expression. Fields that depend on the changed one stay as they were, which is how the
// layouts become inconsistent.
BmpLayout Edited(BmpLayout layout, const std::function<void(BmpLayout&)>& edit) {
  edit(layout);
  return layout;
}

struct RefusalCase {
  const char* name;
  // A function rather than the bytes, so that a file is built when its own test runs and not when
  // the list of cases is set up.
  std::function<Bytes()> file;
  // Only a part of the message, looked for with find, so the text around it may change.
  const char* reason;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsWholeAndNamesTheCause) {
  const icon::PictureRead read = icon::ReadPictures(GetParam().file());
  EXPECT_FALSE(read.ok());
  // No picture may be handed out even when some were complete: the GIF cut inside its last frame
  // has three whole frames before the cut.
  EXPECT_TRUE(read.pictures.empty());
  EXPECT_NE(read.reason.find(GetParam().reason), std::string::npos) << read.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"NoPicture", [] { return testing_support::AsBytes("plain text"); }, "is not a PNG, BMP or GIF picture"},
        RefusalCase{"Empty", [] { return Bytes{}; }, "is not a PNG, BMP or GIF picture"},
        RefusalCase{"GifCutInsideTheLastFrame", [] { return Cut(FourFrameGif(), FourFrameGif().size() - 8); },
                    "is a damaged GIF picture"},
        RefusalCase{"GifCutBeforeItsTrailer", [] { return Cut(FourFrameGif(), FourFrameGif().size() - 1); },
                    "is a damaged GIF picture"},
        RefusalCase{"GifCutInsideItsHeader", [] { return Cut(FourFrameGif(), 20); }, "is a damaged GIF picture"},
        RefusalCase{"GifCutToHalf", [] { return Cut(FourFrameGif(), FourFrameGif().size() / 2); },
                    "is a damaged GIF picture"},
        RefusalCase{"GifPixelPastItsColourTable",
                    [] {
                      GifFrameLayout f = Solid(0, 0, 32, 32, 1);
                      f.localTable = {{1, 2, 3}, {4, 5, 6}};
                      // Entry 100 is pixel (4, 3). The local table has two colours and there is no
                      // global one, so index 9 has nothing to refer to.
                      f.indices[100] = 9;
                      return GifFile(32, 32, {}, {f});
                    },
                    "names colour 9 of a colour table of 2"},
        RefusalCase{"GifWithoutAnyColourTable", [] { return GifFile(32, 32, {}, {Solid(0, 0, 32, 32, 0)}); },
                    "has no colour table"},
        RefusalCase{"GifWithoutFrames", [] { return GifFile(32, 32, kColours, {}); }, "holds no frame"},
        RefusalCase{"GifOfTheWrongSize", [] { return GifFile(64, 32, kColours, {Solid(0, 0, 64, 32, 1)}); },
                    "is 64 x 32 pixels"},
        RefusalCase{"PngWithEmptyImageData", PngWithEmptyImageData, "is a damaged PNG picture"},
        RefusalCase{"PngCutShort", [] { return Cut(PlainPng(32, 32), PlainPng(32, 32).size() / 2); },
                    "is a damaged PNG picture"},
        RefusalCase{"PngWithoutItsEnd", [] { return Cut(PlainPng(32, 32), PlainPng(32, 32).size() - 12); },
                    "is a damaged PNG picture"},
        RefusalCase{"PngWithABadChecksum",
                    [] {
                      Bytes png = PlainPng(32, 32);
                      // Byte 60 lies past the signature (8 bytes) and the IHDR chunk (25 bytes),
                      // so the picture's size and format still read correctly.
                      png[60] ^= 0xFF;
                      return png;
                    },
                    "is a damaged PNG picture"},
        RefusalCase{"PngOfTheWrongSize", [] { return PlainPng(31, 32); }, "is 31 x 32 pixels"},
        RefusalCase{"BmpCutToAQuarter",
                    [] {
                      // The whole file is 54 + 32 * 96 = 3126 bytes, so a quarter, 781 bytes,
                      // keeps the headers and about seven and a half rows.
                      const Bytes bmp = BmpFile(ReferenceBmp(40, 24, 0, false));
                      return Cut(bmp, bmp.size() / 4);
                    },
                    "is a damaged BMP picture"},
        RefusalCase{"BmpMissingItsLastByte",
                    [] {
                      const Bytes bmp = BmpFile(ReferenceBmp(40, 24, 0, false));
                      return Cut(bmp, bmp.size() - 1);
                    },
                    "is a damaged BMP picture"},
        RefusalCase{"BmpRunLengthWithoutItsEnd",
                    [] {
                      // All pixel runs are still there; only the closing mark is gone, and that
                      // alone must be enough for a refusal.
                      const Bytes bmp = BmpFile(ReferenceBmp(40, 8, 1, false));
                      return Cut(bmp, bmp.size() - 2);
                    },
                    "is a damaged BMP picture"},
        RefusalCase{"BmpRunLengthTopDown",
                    [] { return BmpFile(Edited(ReferenceBmp(40, 8, 1, false), [](BmpLayout& s) { s.height = -32; })); },
                    "is a damaged BMP picture"},
        RefusalCase{"BmpRunPastTheRow",
                    [] {
                      // A run of 40 pixels of colour 1 in a row of 32, followed by a proper end
                      // mark, so the run is the only fault.
                      return BmpFile(Edited(ReferenceBmp(40, 8, 1, false),
                                            [](BmpLayout& s) { s.pixels = {40, 1, 0, 1}; }));
                    },
                    "a run reaches outside the picture"},
        RefusalCase{"BmpIndexPastItsColourTable",
                    [] {
                      // An 8-bit pixel can name up to colour 255, but this table has eight
                      // entries, so the index has to be checked against the table and not the
                      // depth.
                      return BmpFile(Edited(ReferenceBmp(40, 8, 0, false), [](BmpLayout& s) { s.pixels[5] = 200; }));
                    },
                    "names colour 200 of a colour table of 8"},
        RefusalCase{"BmpTableLargerThanItsDepth",
                    [] { return BmpFile(Edited(ReferenceBmp(40, 1, 0, false), [](BmpLayout& s) { s.tableEntries = 3; })); },
                    "is a damaged BMP picture"},
        RefusalCase{"BmpOfTheWrongSize",
                    [] { return BmpFile(Edited(ReferenceBmp(40, 24, 0, false), [](BmpLayout& s) { s.width = 33; })); },
                    "is 33 x 32 pixels"},
        RefusalCase{"BmpOfAnUnknownHeader",
                    [] { return BmpFile(Edited(ReferenceBmp(40, 24, 0, false), [](BmpLayout& s) { s.headerSize = 41; })); },
                    "is a damaged BMP picture"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A PNG whose compressed data goes on far past its picture: 200 MB of zeros
// in a 1.3 MB file (fixed-Huffman deflate: one literal zero, then copies of
// 258 bytes). The picture is its first 32 rows, as viewers show it; the rest
// is never inflated, so it costs neither memory nor time.
Bytes PngWithDataFarPastItsPicture() {
  constexpr std::uint64_t kInflated = 200ull * 1024 * 1024;
  testing_support::BitWriter deflate;
  deflate.Put(1, 1);                // the last block
  deflate.Put(1, 2);                // fixed Huffman codes
  // Huffman codes are packed starting from their highest bit while other deflate fields start from
  // the lowest, hence PutReversed here and Put above. This one literal has to come first, because
  // a copy needs an earlier byte to repeat.
  deflate.PutReversed(0x30, 8);     // literal 0
  std::uint64_t made = 1;
  // Stops before passing the target: 1 + 812849 * 258 = 209715043 bytes, 157 short of kInflated.
  // Each copy costs 8 + 5 = 13 bits, which adds up to about 1.3 MB. The exact count in made is
  // needed for the checksum.
  while (made + 258 <= kInflated) {
    deflate.PutReversed(0xC5, 8);  // length 258 (symbol 285)
    deflate.PutReversed(0, 5);     // distance 1
    made += 258;
  }
  deflate.PutReversed(0, 7);  // end of block
  // The two-byte zlib header; PNG image data is a zlib stream, not bare deflate.
  Bytes stream{0x78, 0x01};
  const Bytes body = deflate.Finish();
  stream.insert(stream.end(), body.begin(), body.end());
  // Adler-32 keeps two sums. The low one starts at 1 and zeros never change it; the high one adds
  // the low one for every byte, so it equals the byte count modulo 65521, here 47843. The result
  // is stored high byte first.
  const std::uint32_t adler = static_cast<std::uint32_t>(made % 65521) << 16 | 1;  // all zeros
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  testing_support::PutPngChunk(out, "IHDR", {0, 0, 0, 32, 0, 0, 0, 32, 8, 2, 0, 0, 0});
  testing_support::PutPngChunk(out, "IDAT", stream);
  testing_support::PutPngChunk(out, "IEND", {});
  return out;
}

TEST(PngLimits, DataFarPastThePictureIsNotInflated) {
  const icon::PictureRead read = icon::ReadPictures(PngWithDataFarPastItsPicture());
  ASSERT_TRUE(read.ok()) << read.reason;
  // Zero bytes mean unfiltered rows of black, and without an alpha channel the pixels are opaque.
  // The picture needs only 32 * 97 = 3104 bytes of the stream, and the surplus must not count as
  // damage.
  EXPECT_EQ(Difference(read.pictures[0], Painted(RgbaColor{0, 0, 0, 255}).pixels), "");
}

TEST(GifLimits, MoreThanTheMostFramesIsRefusedWhole) {
  // One frame over the limit, each a single pixel to keep the file small.
  std::vector<GifFrameLayout> frames(icon::kMostPictureFrames + 1, Solid(0, 0, 1, 1, 2));
  const icon::PictureRead read = icon::ReadPictures(GifFile(32, 32, kColours, frames));
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.reason.find("at most 1024 frames"), std::string::npos) << read.reason;

  // Exactly the limit must still be read, so the two halves together pin the boundary.
  frames.pop_back();
  EXPECT_EQ(icon::ReadPictures(GifFile(32, 32, kColours, frames)).pictures.size(), icon::kMostPictureFrames);
}

}  // namespace
