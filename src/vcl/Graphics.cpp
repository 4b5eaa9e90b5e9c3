#include "vcl/Graphics.h"

#include <algorithm>

#include "icon/bitmap_file.h"
#include "vcl/Exception.h"

namespace vcl {

TBitmap::TBitmap() {
  // A new bitmap is all colour 0 of the icon palette, already in file form.
  std::copy(icon::kBitmapFilePrefix.begin(), icon::kBitmapFilePrefix.end(), file_.begin());
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> file) {
  // Row access and saving rely on the icon's exact form, and so does the
  // colour table: a bitmap of this library shows and saves its pixels in the
  // icon palette only, so a file with any other header or table is refused.
  if (!icon::HasIconBitmapForm(file)) throw Exception("Bitmap image is not valid");
  std::copy(file.begin(), file.end(), file_.begin());
}

peers::IndexedImage IndexedImageOf(const TBitmap& bitmap) {
  static_assert(TBitmap::kWidth == peers::IndexedImage::kSide && TBitmap::kHeight == peers::IndexedImage::kSide);
  peers::IndexedImage image;
  for (int row = 0; row < TBitmap::kHeight; ++row)
    std::copy_n(bitmap.ScanLine(row), TBitmap::kWidth, image.pixels.begin() + row * TBitmap::kWidth);
  for (int i = 0; i < 256; ++i) image.colors[static_cast<std::size_t>(i)] = bitmap.PaletteColor(i);
  return image;
}

std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= kHeight) throw Exception("Scan line index out of range");
  return file_.data() + icon::kPixelArrayOffset + icon::PixelArrayRowOffset(static_cast<std::size_t>(row));
}

const std::uint8_t* TBitmap::ScanLine(int row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

std::uint32_t TBitmap::PaletteColor(int i) const {
  // Every bitmap of this form carries the icon palette as its colour table:
  // it is made from the form's prefix, loads only that form, and hands out
  // nothing but its pixel rows to write into.
  const int entry = std::clamp(i, 0, static_cast<int>(icon::kPaletteSize) - 1);
  const icon::RgbColor color = icon::IconPalette[static_cast<std::size_t>(entry)];
  return static_cast<std::uint32_t>(color.red) << 16 | static_cast<std::uint32_t>(color.green) << 8 | color.blue;
}

// Save BMP writes after the question "Overwrite Existing File?" was answered
// Yes, so an existing file is replaced (whole, and only once the new one is
// complete and synced).
void TBitmap::SaveToFile(const AnsiString& path) const {
  switch (icon::WriteBitmapFile(path, std::span<const std::uint8_t, kFileSize>(file_), platform::PlaceMode::Replace)) {
    case icon::BitmapWriteResult::Written:
      return;
    case icon::BitmapWriteResult::TargetExists:
    case icon::BitmapWriteResult::CannotCreate:
      throw EFCreateError("Cannot create file " + path);
    case icon::BitmapWriteResult::WriteError:
      throw EWriteError("Stream write error");
  }
}

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {}

TPicture::~TPicture() = default;

void TPicture::SetBitmap(TBitmap* bitmap) {
  if (!bitmap)
    *bitmap_ = TBitmap();
  else if (bitmap != bitmap_.get())
    *bitmap_ = *bitmap;
  Changed();
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

void TPicture::SaveToFile(const AnsiString& path) const { bitmap_->SaveToFile(path); }

}  // namespace vcl
