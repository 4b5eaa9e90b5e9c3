// The icon's Windows bitmap file: the form the icon view's bitmap is kept in
// and the exact bytes that Save BMP writes.
//
// The form never varies but for its pixels: 32 x 32, 8 bits per pixel,
// uncompressed, 3780 pixels per metre, IconPalette as a 256-entry colour
// table, and rows stored bottom row first. So every file is 2102 bytes and
// its first 1078 bytes (the two headers and the colour table) are the same
// for every icon; only the 1024-byte pixel array at offset 1078 differs.
//
//   offset    0   14  file header  (BITMAPFILEHEADER)
//   offset   14   40  info header  (BITMAPINFOHEADER)
//   offset   54 1024  colour table (256 RGBQUADs: blue, green, red, 0)
//   offset 1078 1024  pixel array  (bottom row first, each row left to right)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "icon/frame.h"
#include "icon/palette.h"
#include "platform/files.h"

namespace icon {

inline constexpr std::size_t kFileHeaderLength = 14;
inline constexpr std::size_t kInfoHeaderLength = 40;
inline constexpr std::size_t kColorTableLength = 4 * kPaletteSize;
inline constexpr std::size_t kRowLength = kIconSide;  // 32 bytes: already a multiple of 4, no padding
inline constexpr std::size_t kPixelArrayLength = kRowLength * kIconSide;

inline constexpr std::size_t kInfoHeaderOffset = kFileHeaderLength;
inline constexpr std::size_t kColorTableOffset = kInfoHeaderOffset + kInfoHeaderLength;
inline constexpr std::size_t kPixelArrayOffset = kColorTableOffset + kColorTableLength;
inline constexpr std::size_t kBitmapFileLength = kPixelArrayOffset + kPixelArrayLength;
static_assert(kPixelArrayOffset == 1078 && kBitmapFileLength == 2102);

// The resolution the placeholder picture was made with; drawing keeps it.
inline constexpr std::uint32_t kPixelsPerMetre = 3780;

using BitmapFilePrefix = std::array<std::uint8_t, kPixelArrayOffset>;
using BitmapFile = std::array<std::uint8_t, kBitmapFileLength>;
using PixelArray = std::array<std::uint8_t, kPixelArrayLength>;
using PixelArrayView = std::span<const std::uint8_t, kPixelArrayLength>;

// Where the row `row` (0 = top) starts inside the pixel array. The array
// holds the bottom row first, so the top row is the last 32 bytes. A bitmap
// that keeps its pixel memory in this order hands out row r at this offset.
constexpr std::size_t PixelArrayRowOffset(std::size_t row) { return (kIconSide - 1 - row) * kRowLength; }

// The pixel array index of the pixel in `column` (0 = left) and `row` (0 = top).
constexpr std::size_t PixelArrayIndex(std::size_t column, std::size_t row) {
  return PixelArrayRowOffset(row) + column;
}

namespace detail {
constexpr void PutLittleEndian(BitmapFilePrefix& out, std::size_t offset, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr BitmapFilePrefix MakeBitmapFilePrefix() {
  BitmapFilePrefix prefix{};
  // BITMAPFILEHEADER
  prefix[0] = 'B';
  prefix[1] = 'M';
  PutLittleEndian(prefix, 2, kBitmapFileLength, 4);  // bfSize
  PutLittleEndian(prefix, 6, 0, 2);                  // bfReserved1
  PutLittleEndian(prefix, 8, 0, 2);                  // bfReserved2
  PutLittleEndian(prefix, 10, kPixelArrayOffset, 4); // bfOffBits
  // BITMAPINFOHEADER
  constexpr std::size_t h = kInfoHeaderOffset;
  PutLittleEndian(prefix, h + 0, kInfoHeaderLength, 4);  // biSize
  PutLittleEndian(prefix, h + 4, kIconSide, 4);          // biWidth
  PutLittleEndian(prefix, h + 8, kIconSide, 4);          // biHeight, positive: bottom row first
  PutLittleEndian(prefix, h + 12, 1, 2);                 // biPlanes
  PutLittleEndian(prefix, h + 14, 8, 2);                 // biBitCount
  PutLittleEndian(prefix, h + 16, 0, 4);                 // biCompression: BI_RGB
  PutLittleEndian(prefix, h + 20, kPixelArrayLength, 4); // biSizeImage
  PutLittleEndian(prefix, h + 24, kPixelsPerMetre, 4);   // biXPelsPerMeter
  PutLittleEndian(prefix, h + 28, kPixelsPerMetre, 4);   // biYPelsPerMeter
  PutLittleEndian(prefix, h + 32, kPaletteSize, 4);      // biClrUsed: every entry is written
  PutLittleEndian(prefix, h + 36, 0, 4);                 // biClrImportant
  // Colour table: RGBQUADs, blue first.
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    const std::size_t at = kColorTableOffset + 4 * i;
    prefix[at + 0] = IconPalette[i].blue;
    prefix[at + 1] = IconPalette[i].green;
    prefix[at + 2] = IconPalette[i].red;
    prefix[at + 3] = 0;
  }
  return prefix;
}
}  // namespace detail

// The first 1078 bytes of every icon bitmap file: file header, info header
// and colour table.
inline constexpr BitmapFilePrefix kBitmapFilePrefix = detail::MakeBitmapFilePrefix();

// The pixel array of a frame: the frame's bytes transposed as a 32 x 32
// matrix, since both run from the bottom, one by column and one by row.
PixelArray PixelArrayFromFrame(FrameView frame);
// The frame whose pixel array this is (the same transposition, undone).
IconFrame FrameFromPixelArray(PixelArrayView pixels);

PixelArray PixelArrayFromImage(const IconImage& image);
IconImage ImageFromPixelArray(PixelArrayView pixels);

// The whole file: kBitmapFilePrefix followed by `pixels`.
BitmapFile BitmapFileFromPixelArray(PixelArrayView pixels);
BitmapFile BitmapFileForFrame(FrameView frame);
BitmapFile BitmapFileForImage(const IconImage& image);

// Whether `bytes` is a file in exactly this form: 2102 bytes beginning with
// kBitmapFilePrefix. The pixels may be anything, every index being a colour.
bool HasIconBitmapForm(std::span<const std::uint8_t> bytes);

using BitmapWriteResult = platform::WholeFileResult;

// Writes an icon bitmap file to `path`: whole, synced, and put in place only
// when complete (platform::StagedFile), so the name holds its old file (or
// nothing) or the whole new one at every instant. Replace replaces an
// existing file of that name (a symbolic link: the file it points to),
// keeping its permission bits; New never replaces anything.
//
// The four parts go out in order, one write each. Reports the outcome as a
// value and never throws, so that the class library and the command-line
// tool each turn a failure into their own kind of report.
[[nodiscard]] BitmapWriteResult WriteBitmapFile(const std::string& path,
                                                std::span<const std::uint8_t, kFileHeaderLength> fileHeader,
                                                std::span<const std::uint8_t, kInfoHeaderLength> infoHeader,
                                                std::span<const std::uint8_t, kColorTableLength> colorTable,
                                                PixelArrayView pixels,
                                                platform::PlaceMode mode = platform::PlaceMode::Replace);

// The same, taking the file's 2102 bytes and writing them in the same four parts.
[[nodiscard]] BitmapWriteResult WriteBitmapFile(const std::string& path,
                                                std::span<const std::uint8_t, kBitmapFileLength> file,
                                                platform::PlaceMode mode = platform::PlaceMode::Replace);

}  // namespace icon
