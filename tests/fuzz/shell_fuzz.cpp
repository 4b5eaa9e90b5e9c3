// Fuzz target: the shell extension's stream entry, the code Explorer calls
// with a stream over any file. The stream is made hostile by four control
// bytes before the file's bytes: the most a read gives (0: all asked for),
// how it misbehaves (bit 7: a read fails once `fail at` bytes are read;
// bit 6: a read claims one byte more than it was asked for), where it fails
// (in units of 8 bytes), and the code page and thumbnail size to use. Checked:
// no read is asked for a byte past the header image or writes past it, the
// outcome is the one the bytes call for, and what the handlers then make of
// an accepted header (the thumbnail and the texts) keeps to its bounds.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gxe/header.h"
#include "platform/ansi.h"
#include "shell/header_read.h"
#include "shell/texts.h"
#include "shell/thumbnail.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckUtf16(const std::u16string& text, std::size_t fieldWidth) {
  // At most one UTF-16 unit for each byte, and no surrogate alone.
  Check(text.size() <= fieldWidth);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00) {
      Check(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000);
      ++i;
    } else {
      Check(!(c >= 0xDC00 && c < 0xE000));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t chunk = data[0] == 0 ? SIZE_MAX : data[0];
  const bool fails = (data[1] & 0x80) != 0;
  const bool overclaims = (data[1] & 0x40) != 0;
  const std::size_t failAt = std::size_t{data[2]} * 8;
  const std::uint8_t choice = data[3];
  const std::uint8_t* file = data + 4;
  const std::size_t length = size - 4;

  std::size_t position = 0;
  bool misbehaved = false;
  const shell::ReadBytes read = [&](std::uint8_t* into, std::size_t want) -> std::optional<std::size_t> {
    Check(want > 0 && position + want <= gxe::kHeaderImageLength);
    if (fails && position >= failAt) {
      misbehaved = true;
      return std::nullopt;
    }
    const std::size_t n = std::min({want, chunk, length - std::min(length, position)});
    std::memcpy(into, file + position, n);
    position += n;
    if (overclaims && n > 0) {
      misbehaved = true;
      return want + 1;
    }
    return n;
  };
  gxe::GxeHeader image{};
  const shell::HeaderRead outcome = shell::ReadHeaderImage(read, image);

  const bool whole = length >= gxe::kHeaderImageLength;
  if (outcome == shell::HeaderRead::Ok) {
    Check(whole && !misbehaved && position == gxe::kHeaderImageLength);
    Check(std::memcmp(image.bytes(), file, gxe::kHeaderImageLength) == 0 && gxe::PassesTypeTest(image));
  } else if (outcome == shell::HeaderRead::WrongType) {
    Check(whole && !misbehaved && !gxe::PassesTypeTest(image));
  } else if (outcome == shell::HeaderRead::Short) {
    Check(!whole && !misbehaved);
  } else {
    Check(misbehaved);
  }
  if (outcome != shell::HeaderRead::Ok) return 0;

  static const std::vector<int> pages = platform::SupportedCodePages();
  platform::UseCodePage(pages[choice % pages.size()]);
  CheckUtf16(shell::FieldUtf16(image.Game_ID), gxe::kGameIdWidth);
  CheckUtf16(shell::FieldUtf16(image.Game_Name), gxe::kGameNameWidth);
  CheckUtf16(shell::FieldUtf16(image.Game_Company_Name), gxe::kGameCompanyNameWidth);

  // Sizes from 1 to 127, and the refused 0; each pixel opaque.
  const std::uint32_t asked = choice & 0x7F;
  const std::size_t side = shell::ThumbnailSide(asked);
  Check((side == 0) == (asked == 0) && side <= asked && (asked < 32 || side % 32 == 0));
  std::vector<std::uint32_t> pixels(side * side + 1, 0x12345678u);
  shell::DrawThumbnail(image, side, std::span<std::uint32_t>(pixels.data(), side * side));
  Check(pixels.back() == 0x12345678u);
  Check(std::all_of(pixels.begin(), pixels.end() - 1, [](std::uint32_t p) { return (p >> 24) == 0xFF; }));
  return 0;
}
