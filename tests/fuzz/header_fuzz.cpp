// Fuzz target: any bytes as the start of a GXE file. The header's texts,
// icon size and frame 0 are read as the window and varnick-cli read them, and
// the round trips they promise are checked: a field's text stored back gives
// the field's bytes, its code-page text converted to UTF-8 and back is the
// same bytes (in every code page; on a double-byte page the text is the same
// after one trip, the page chosen by the byte after the header), and frame 0
// exported as a bitmap and read back as a picture gives every pixel the
// palette colour of its index.
#include <algorithm>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "gxe/header.h"
#include "icon/bitmap_file.h"
#include "icon/frame.h"
#include "icon/palette.h"
#include "icon/picture_read.h"
#include "platform/ansi.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckField(std::span<const std::uint8_t> field) {
  const std::string text = gxe::FieldText(field);
  Check(text.size() <= field.size() && text.find('\0') == std::string::npos);
  std::vector<std::uint8_t> stored(field.size(), 0xAA);
  gxe::StoreText(stored, text);
  // Stored back, the text ends the same: its bytes, then zeros.
  Check(std::equal(text.begin(), text.end(), stored.begin(), [](char c, std::uint8_t b) {
    return static_cast<std::uint8_t>(c) == b;
  }));
  Check(std::all_of(stored.begin() + static_cast<std::ptrdiff_t>(text.size()), stored.end(),
                    [](std::uint8_t b) { return b == 0; }));
  // A single-byte page gives every byte back. A double-byte page has pairs
  // that spell the same character as another pair (as on Windows, the
  // character is written back in its usual pair); there the text is stable
  // after one trip: what it shows is what comes back.
  std::u32string unencodable;
  const std::string back = platform::Utf8ToAnsi(platform::AnsiToUtf8(text), &unencodable);
  Check(unencodable.empty());
  if (!platform::IsDoubleByteCodePage(platform::CurrentCodePage())) {
    Check(back == text);
  } else {
    Check(platform::AnsiToUtf8(back) == platform::AnsiToUtf8(text));
    Check(back.size() <= text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gxe::GxeHeader header{};
  std::memcpy(header.bytes(), data, std::min(size, sizeof header));
  static const std::vector<int> pages = platform::SupportedCodePages();
  platform::UseCodePage(size > sizeof header ? pages[data[sizeof header] % pages.size()] : 1252);
  gxe::PassesTypeTest(header);
  CheckField(header.Game_ID);
  CheckField(header.Game_Name);
  CheckField(header.Game_Company_Name);
  const std::uint32_t count = gxe::FrameCount(gxe::IconSize(header));
  if (count > 0) Check(gxe::FrameOffset(count - 1) + gxe::kFrameLength > gxe::FrameOffset(0));

  const icon::FrameView frame(header.Game_Icon, gxe::kFrameLength);
  Check(icon::EncodeFrame(icon::DecodeFrame(frame)) ==
        [&] {
          icon::IconFrame copy;
          std::copy(frame.begin(), frame.end(), copy.begin());
          return copy;
        }());
  const icon::BitmapFile bitmap = icon::BitmapFileForFrame(frame);
  Check(icon::HasIconBitmapForm(bitmap));
  const icon::PictureRead read = icon::ReadPictures(bitmap);
  Check(read.ok() && read.pictures.size() == 1);
  const icon::IconImage image = icon::DecodeFrame(frame);
  for (std::size_t row = 0; row < icon::kIconSide; ++row) {
    for (std::size_t column = 0; column < icon::kIconSide; ++column) {
      const icon::RgbaColor got = read.pictures[0][row * icon::kIconSide + column];
      const icon::RgbColor want = icon::IconPalette[image.at(column, row)];
      Check(got.red == want.red && got.green == want.green && got.blue == want.blue && got.alpha == 255);
    }
  }
  return 0;
}
