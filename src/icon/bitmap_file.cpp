#include "icon/bitmap_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace icon {

PixelArray PixelArrayFromFrame(FrameView frame) { return PixelArrayFromImage(DecodeFrame(frame)); }

IconFrame FrameFromPixelArray(PixelArrayView pixels) { return EncodeFrame(ImageFromPixelArray(pixels)); }

PixelArray PixelArrayFromImage(const IconImage& image) {
  PixelArray pixels{};
  for (std::size_t row = 0; row < kIconSide; ++row)
    std::copy(image.rows[row].begin(), image.rows[row].end(), pixels.begin() + PixelArrayRowOffset(row));
  return pixels;
}

IconImage ImageFromPixelArray(PixelArrayView pixels) {
  IconImage image;
  for (std::size_t row = 0; row < kIconSide; ++row) {
    const auto start = pixels.begin() + PixelArrayRowOffset(row);
    std::copy(start, start + kRowLength, image.rows[row].begin());
  }
  return image;
}

BitmapFile BitmapFileFromPixelArray(PixelArrayView pixels) {
  BitmapFile file{};
  std::copy(kBitmapFilePrefix.begin(), kBitmapFilePrefix.end(), file.begin());
  std::copy(pixels.begin(), pixels.end(), file.begin() + kPixelArrayOffset);
  return file;
}

BitmapFile BitmapFileForFrame(FrameView frame) { return BitmapFileFromPixelArray(PixelArrayFromFrame(frame)); }

BitmapFile BitmapFileForImage(const IconImage& image) { return BitmapFileFromPixelArray(PixelArrayFromImage(image)); }

bool HasIconBitmapForm(std::span<const std::uint8_t> bytes) {
  return bytes.size() == kBitmapFileLength && std::equal(kBitmapFilePrefix.begin(), kBitmapFilePrefix.end(), bytes.begin());
}

BitmapWriteResult WriteBitmapFile(const std::string& path, std::span<const std::uint8_t, kFileHeaderLength> fileHeader,
                                  std::span<const std::uint8_t, kInfoHeaderLength> infoHeader,
                                  std::span<const std::uint8_t, kColorTableLength> colorTable, PixelArrayView pixels,
                                  platform::PlaceMode mode) {
  const std::span<const std::uint8_t> parts[] = {fileHeader, infoHeader, colorTable, pixels};
  return platform::WriteWholeFile(path, mode, [&parts](platform::FileHandle handle) {
    for (const auto part : parts) {
      const auto length = static_cast<std::int64_t>(part.size());
      if (platform::Write(handle, part.data(), length) != length) return false;
    }
    return true;
  });
}

BitmapWriteResult WriteBitmapFile(const std::string& path, std::span<const std::uint8_t, kBitmapFileLength> file,
                                  platform::PlaceMode mode) {
  return WriteBitmapFile(path, file.subspan<0, kFileHeaderLength>(), file.subspan<kInfoHeaderOffset, kInfoHeaderLength>(),
                         file.subspan<kColorTableOffset, kColorTableLength>(),
                         file.subspan<kPixelArrayOffset, kPixelArrayLength>(), mode);
}

}  // namespace icon
