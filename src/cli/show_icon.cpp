#include "cli/show_icon.h"

#include <algorithm>
#include <string_view>

#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/color_map.h"
#include "icon/palette.h"

namespace cli {
namespace {

// Ten classes of brightness, from black to white.
constexpr std::string_view kBrightnessRamp = " .:-=+*#%@";
constexpr std::string_view kUpperHalfBlock = "\xE2\x96\x80";  // U+2580, UTF-8

void AppendColour(std::string& text, const char* layer, std::uint8_t index) {
  const icon::RgbColor& c = icon::IconPalette[index];
  text += "\x1b[";
  text += layer;
  text += ";2;" + std::to_string(c.red) + ';' + std::to_string(c.green) + ';' + std::to_string(c.blue) + 'm';
}

}  // namespace

std::string DrawInColour(const icon::IconImage& image) {
  std::string text;
  for (std::size_t row = 0; row < icon::kIconSide; row += 2) {
    for (std::size_t column = 0; column < icon::kIconSide; ++column) {
      AppendColour(text, "38", image.at(column, row));
      AppendColour(text, "48", image.at(column, row + 1));
      text += kUpperHalfBlock;
    }
    // Reset before the line break, so the background colour does not run on
    // to the terminal's right edge.
    text += "\x1b[0m\n";
  }
  return text;
}

std::string DrawPlain(const icon::IconImage& image) {
  const auto& oklab = icon::PaletteOklab();
  std::string text;
  for (std::size_t row = 0; row < icon::kIconSide; ++row) {
    for (std::size_t column = 0; column < icon::kIconSide; ++column) {
      const double lightness = oklab[image.at(column, row)].lightness;
      const auto level = static_cast<std::size_t>(std::clamp(lightness, 0.0, 1.0) * kBrightnessRamp.size());
      text += kBrightnessRamp[std::min(level, kBrightnessRamp.size() - 1)];
    }
    text += '\n';
  }
  return text;
}

ExitStatus RunShow(const std::string& path, std::optional<std::uint32_t> frame, bool all, ShowStyle style,
                   std::ostream& out, std::ostream& err) {
  gxe::GxeHeader image{};
  if (!LoadGxe(path, image, err)) return kFileFailed;
  const std::uint32_t count = gxe::FrameCount(gxe::IconSize(image));
  // As the export does: frame 0 is in the header itself, so it is shown even
  // when the icon size counts no frame.
  const std::uint32_t first = frame.value_or(0);
  const std::uint32_t last = all ? std::max<std::uint32_t>(count, 1) - 1 : first;
  if (first > 0 && first >= count) {
    ReportFailure(err, path, "frame " + std::to_string(first) + " does not exist: the icon size counts " +
                                 CountedFrames(count));
    return kFileFailed;
  }
  for (std::uint32_t n = first;; ++n) {
    if (gxe::ReadIconFrame(path, n, image) != gxe::FrameReadResult::Read) {
      ReportFailure(err, path,
                    "frame " + std::to_string(n) + " lies beyond the end of the file or cannot be read");
      return kFileFailed;
    }
    const icon::IconImage picture = icon::DecodeFrame(image.Game_Icon);
    if (all) out << "frame " << n << " of " << CountedFrames(std::max<std::uint32_t>(count, 1)) << ":\n";
    out << (style == ShowStyle::Colour ? DrawInColour(picture) : DrawPlain(picture));
    if (!out) break;
    if (n == last) break;
  }
  out.flush();
  if (!out) {
    ReportFailure(err, path, "the drawing could not be written in full");
    return kFileFailed;
  }
  return kSuccess;
}

}  // namespace cli
