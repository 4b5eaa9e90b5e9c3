// Makes the Windows icon file (.ico) of the program from resources/mainicon.bmp
// at build time, so that the icon resource is always the committed picture
// and no second copy of its pixels has to be kept in step by hand.
//
//   varnick_make_ico <input.bmp> <output.ico>
//
// The input must be a 32 x 32 bitmap of 8 bits a pixel, uncompressed, as the
// icon view's own bitmaps are. The icon holds one image of the same size and
// depth: its colour table and pixel rows unchanged, and an AND mask that
// leaves every pixel opaque. On any fault nothing is written and the exit code
// is 1.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kSide = 32;
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kColors = 256;
constexpr std::size_t kPaletteBytes = kColors * 4;
constexpr std::size_t kRowBytes = kSide;                 // 8 bits a pixel, already a multiple of 4
constexpr std::size_t kPixelBytes = kRowBytes * kSide;   // 1024
constexpr std::size_t kMaskRowBytes = 4;                 // 32 bits, padded to 4 bytes
constexpr std::size_t kMaskBytes = kMaskRowBytes * kSide;

std::uint32_t Get16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return Get16(b, at) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}

Bytes IconFromBitmap(const Bytes& bmp) {
  if (bmp.size() < kFileHeader + kInfoHeader || bmp[0] != 'B' || bmp[1] != 'M')
    throw std::runtime_error("not a Windows bitmap");
  if (Get32(bmp, 14) != kInfoHeader) throw std::runtime_error("not a 40-byte info header");
  const auto width = static_cast<std::int32_t>(Get32(bmp, 18));
  const auto height = static_cast<std::int32_t>(Get32(bmp, 22));
  if (width != kSide || (height != kSide && height != -kSide)) throw std::runtime_error("not 32 x 32 pixels");
  if (Get16(bmp, 26) != 1 || Get16(bmp, 28) != 8) throw std::runtime_error("not 8 bits a pixel");
  if (Get32(bmp, 30) != 0) throw std::runtime_error("compressed");
  std::uint32_t used = Get32(bmp, 46);
  if (used == 0) used = kColors;
  if (used > kColors) throw std::runtime_error("more than 256 colours");
  const std::size_t paletteAt = kFileHeader + kInfoHeader;
  const std::size_t pixelsAt = Get32(bmp, 10);
  if (pixelsAt < paletteAt + used * 4 || pixelsAt + kPixelBytes > bmp.size())
    throw std::runtime_error("shorter than its header says");

  Bytes ico;
  // ICONDIR: reserved, type 1 (icon), one image.
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  // ICONDIRENTRY: 32 x 32, 0 meaning 256 colours, 1 plane, 8 bits.
  const std::uint32_t imageBytes = kInfoHeader + kPaletteBytes + kPixelBytes + kMaskBytes;
  ico.push_back(kSide);
  ico.push_back(kSide);
  ico.push_back(0);
  ico.push_back(0);
  Put16(ico, 1);
  Put16(ico, 8);
  Put32(ico, imageBytes);
  Put32(ico, 6 + 16);
  // The image's BITMAPINFOHEADER: its height counts the pixel rows and the
  // mask rows together.
  Put32(ico, kInfoHeader);
  Put32(ico, kSide);
  Put32(ico, 2 * kSide);
  Put16(ico, 1);
  Put16(ico, 8);
  Put32(ico, 0);
  Put32(ico, kPixelBytes + kMaskBytes);
  Put32(ico, 0);
  Put32(ico, 0);
  Put32(ico, 0);
  Put32(ico, 0);
  // The full colour table; colours the bitmap did not list are black.
  ico.insert(ico.end(), bmp.begin() + paletteAt, bmp.begin() + paletteAt + used * 4);
  ico.resize(ico.size() + (kColors - used) * 4, 0);
  // Pixel rows bottom-up, as the bitmap has them unless it is top-down.
  for (int row = 0; row < kSide; ++row) {
    const int from = height > 0 ? row : kSide - 1 - row;
    const auto start = bmp.begin() + static_cast<std::ptrdiff_t>(pixelsAt + static_cast<std::size_t>(from) * kRowBytes);
    ico.insert(ico.end(), start, start + kRowBytes);
  }
  ico.resize(ico.size() + kMaskBytes, 0);
  return ico;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnick_make_ico <input.bmp> <output.ico>\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    const Bytes bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Bytes ico = IconFromBitmap(bmp);
    // Written beside the target and renamed over it, so that a build stopped
    // half-way never leaves a cut-off icon that looks up to date.
    const std::string partial = std::string(argv[2]) + ".partial";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
      out.close();
      if (!out) {
        std::remove(partial.c_str());
        throw std::runtime_error("the icon cannot be written");
      }
    }
    std::remove(argv[2]);
    if (std::rename(partial.c_str(), argv[2]) != 0) {
      std::remove(partial.c_str());
      throw std::runtime_error("the icon cannot be written");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnick_make_ico: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
