// The icon command: the window's Save BMP for any frame, or for all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/status.h"

namespace cli {

// Writes the bitmap file of one frame to output, or, with no frame given, of
// every frame into the folder output as frame-000.bmp, frame-001.bmp, ...
// A frame that the header does not count, or that lies beyond the end of the
// file, is refused before anything is written.
//
// Without force nothing is replaced: an existing bitmap file is refused, and
// so is a folder that already holds frame files (frame-NNN.bmp, of any count
// of digits). With force existing bitmaps are replaced and, for every frame,
// the folder's frame files that this export does not write are removed, so
// that it holds this file's frames and no others. A failed export removes the
// bitmaps it made new.
ExitStatus RunIcon(const std::string& path, std::optional<std::uint32_t> frame, const std::string& output, bool force,
                   std::ostream& err);

// A frame number as given on the command line: decimal digits only (leading
// zeros allowed, "010" is 10), no sign, no prefix, not empty, and no more
// than a frame number holds. std::nullopt for anything else.
std::optional<std::uint32_t> ParseFrameNumber(std::string_view text);

// The name of frame n's file among count frames: at least three digits, and
// as many as the last frame's number needs, so the names sort in frame order.
std::string FrameFileName(std::uint32_t n, std::uint32_t count);

}  // namespace cli
