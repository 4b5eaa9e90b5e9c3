// Draws the application icon at the sizes the desktop's icon theme holds:
//
//   varnick_make_app_icons resources/mainicon.bmp OUTPUT_FOLDER 32 64 128 256
//
// writes OUTPUT_FOLDER/32/varnick.png, OUTPUT_FOLDER/64/varnick.png, ... from
// the 32 x 32 main icon. Each size is a whole multiple of 32 and every icon
// pixel becomes a square block, so the larger icons are as crisp as the
// original; a desktop that scaled the 32 x 32 one itself would blur it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/png_write.h"
#include "icon/bitmap_file.h"
#include "platform/files.h"

namespace {

bool ReadIcon(const std::string& path, icon::IconImage& image) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return false;
  std::vector<std::uint8_t> bytes(icon::kBitmapFileLength + 1);
  const std::int64_t got = platform::Read(file.get(), bytes.data(), static_cast<std::int64_t>(bytes.size()));
  if (got != static_cast<std::int64_t>(icon::kBitmapFileLength)) return false;
  bytes.resize(icon::kBitmapFileLength);
  if (!icon::HasIconBitmapForm(bytes)) return false;
  image = icon::ImageFromPixelArray(
      std::span<const std::uint8_t, icon::kPixelArrayLength>(bytes.data() + icon::kPixelArrayOffset,
                                                             icon::kPixelArrayLength));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MAINICON.bmp OUTPUT_FOLDER SIZE...\n", argc > 0 ? argv[0] : "varnick_make_app_icons");
    return 2;
  }
  icon::IconImage image;
  if (!ReadIcon(argv[1], image)) {
    std::fprintf(stderr, "%s: not a 32 x 32 icon bitmap in the program's own form\n", argv[1]);
    return 1;
  }
  for (int k = 3; k < argc; ++k) {
    const std::string size = argv[k];
    const bool digits = !size.empty() && size.size() <= 5 && size.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long side = digits ? std::stoul(size) : 0;
    if (side == 0 || side % icon::kIconSide != 0) {
      std::fprintf(stderr, "%s: a size must be a whole multiple of 32\n", argv[k]);
      return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / size;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string output = (folder / "varnick.png").string();
    const std::vector<std::uint8_t> png = cli::EncodePng(cli::ScaleUp(image, side / icon::kIconSide));
    if (ec || png.empty() ||
        platform::WriteWholeFile(output, platform::PlaceMode::Replace, png) != platform::WholeFileResult::Written) {
      std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
      return 1;
    }
  }
  return 0;
}
