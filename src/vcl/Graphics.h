// Pictures and bitmaps, free of any toolkit: the icon view's bitmap is plain
// bytes in the bitmap file form, which is also what a save writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "icon/bitmap_file.h"
#include "vcl/Classes.h"
#include "vcl/peers/ImagePeer.h"

namespace vcl {

// A 32 x 32 bitmap of 8 bits per pixel with a 256-entry colour table, held
// as the icon's bitmap file form (icon/bitmap_file.h): headers, the icon
// palette as colour table, then the pixel rows bottom row first. ScanLine
// counts rows from the top.
class TBitmap : public TObject {
 public:
  static constexpr int kWidth = static_cast<int>(icon::kIconSide);
  static constexpr int kHeight = static_cast<int>(icon::kIconSide);
  static constexpr std::size_t kFileSize = icon::kBitmapFileLength;

  TBitmap();
  // Takes the file form; throws vcl::Exception if it is not exactly the
  // icon's bitmap file form (only the pixels may differ).
  void LoadFromBytes(std::span<const std::uint8_t> file);
  // The 32 bytes of row `row`, 0 = top, in the bitmap's own pixel memory.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  // Colour-table entry i as 0xRRGGBB.
  std::uint32_t PaletteColor(int i) const;
  std::span<const std::uint8_t, kFileSize> FileBytes() const { return file_; }
  // Writes the file form; throws EFCreateError or EWriteError.
  void SaveToFile(const AnsiString& path) const;

 private:
  std::array<std::uint8_t, kFileSize> file_{};
};

// What a widget set draws of a bitmap: its pixels and colour table, never
// its file form.
peers::IndexedImage IndexedImageOf(const TBitmap& bitmap);

class TPicture : public TObject {
 public:
  TPicture();
  ~TPicture() override;
  // The bitmap the picture holds; from creation on there always is one.
  TBitmap* Bitmap() const { return bitmap_.get(); }
  // Takes the pixels and colour table of `bitmap` (which may be Bitmap()
  // itself) and tells the owner to repaint.
  void SetBitmap(TBitmap* bitmap);
  // Tells the owner that Bitmap() was changed in place (loaded, or written
  // through its scan lines) and is to be repainted.
  void Changed();
  // Writes the bitmap's file form; throws EFCreateError or EWriteError.
  void SaveToFile(const AnsiString& path) const;
  // Raised whenever the picture changes; the image control repaints on it.
  std::function<void()> OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace vcl
