#include "vcl/Graphics.h"

#include <algorithm>

#include "icon/bitmap_file.h"
#include "vcl/Exception.h"

namespace vcl {

namespace {

constexpr std::size_t kPixelOffset = 1078;
constexpr std::size_t kColorTableOffset = 54;
static_assert(icon::kPixelArrayOffset == kPixelOffset && icon::kBitmapFileLength == TBitmap::kFileSize);

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

}  // namespace

TBitmap::TBitmap() {
  // A new bitmap is all colour 0 of the icon palette, already in file form.
  std::copy(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), file_.begin());
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> file) {
  // Row access and saving rely on this exact layout: 32 x 32 pixels of one
  // byte, stored bottom row first right behind a 256-entry colour table.
  const bool valid = file.size() == kFileSize && file[0] == 'B' && file[1] == 'M' &&
                     LittleEndian(file, 10, 4) == kPixelOffset && LittleEndian(file, 14, 4) == 40 &&
                     LittleEndian(file, 18, 4) == kWidth && LittleEndian(file, 22, 4) == kHeight &&
                     LittleEndian(file, 28, 2) == 8 && LittleEndian(file, 30, 4) == 0;
  if (!valid) throw Exception("Bitmap image is not valid");
  std::copy(file.begin(), file.end(), file_.begin());
}

std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= kHeight) throw Exception("Scan line index out of range");
  // The file holds the bottom row first.
  return file_.data() + kPixelOffset + static_cast<std::size_t>(kHeight - 1 - row) * kWidth;
}

const std::uint8_t* TBitmap::ScanLine(int row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

std::uint32_t TBitmap::PaletteColor(int i) const {
  const std::size_t at = kColorTableOffset + 4 * static_cast<std::size_t>(std::clamp(i, 0, 255));
  // The table holds blue, green, red and a reserved byte.
  return static_cast<std::uint32_t>(file_[at + 2]) << 16 | static_cast<std::uint32_t>(file_[at + 1]) << 8 |
         file_[at];
}

void TBitmap::SaveToFile(const AnsiString& path) const {
  icon::WriteBitmapFile(path, std::span<const std::uint8_t, kFileSize>(file_));
}

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {}

TPicture::~TPicture() = default;

void TPicture::SetBitmap(TBitmap* bitmap) {
  if (!bitmap)
    *bitmap_ = TBitmap();
  else if (bitmap != bitmap_.get())
    *bitmap_ = *bitmap;
  if (OnChange) OnChange();
}

void TPicture::SaveToFile(const AnsiString& path) const { bitmap_->SaveToFile(path); }

}  // namespace vcl
