// The icon command's show: drawing icon frames in the terminal, so that a
// user sees an icon before and after an import without opening a viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/status.h"
#include "icon/frame.h"

namespace cli {

// How a frame is drawn on out.
enum class ShowStyle {
  Colour,  // 24-bit colour escapes, two pixel rows per line in half blocks
  Plain,   // one character per pixel by brightness, 32 lines, no escapes
};

// Draws frame n of the file, or every frame when frame is not given and all
// is set (frame 0 when neither is). A frame the icon size does not count, or
// that lies beyond the end of the file, is refused.
ExitStatus RunShow(const std::string& path, std::optional<std::uint32_t> frame, bool all, ShowStyle style,
                   std::ostream& out, std::ostream& err);

// A frame as ShowStyle::Colour draws it: 16 lines, each of 32 upper half
// blocks whose foreground is the upper pixel and background the lower one,
// the colours reset at each line's end.
std::string DrawInColour(const icon::IconImage& image);

// A frame as ShowStyle::Plain draws it: 32 lines of 32 characters, darkest
// " " to brightest "@" by the palette colour's Oklab lightness.
std::string DrawPlain(const icon::IconImage& image);

}  // namespace cli
