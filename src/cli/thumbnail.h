// The thumbnail command: frame 0 of a GXE file as a PNG picture, for file
// managers (through the installed .thumbnailer entry) and for scripts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/status.h"

namespace cli {

// The sizes the command accepts. File managers ask for 128, 256, 512 or
// 1024; the upper bound keeps a mistyped size from asking for gigabytes.
inline constexpr std::uint32_t kMinThumbnailSize = 1;
inline constexpr std::uint32_t kMaxThumbnailSize = 4096;
inline constexpr std::uint32_t kDefaultThumbnailSize = 128;

// Writes frame 0 of the GXE file at path as a PNG picture to output, scaled
// by whole pixels to fit a square of side size (see FitToSize). A file that
// cannot be read, is too short for a header or fails the type test is
// refused and nothing is written. An existing output is replaced whole: the
// name holds the old picture or the new one, never a part.
ExitStatus RunThumbnail(const std::string& path, const std::string& output, std::uint32_t size, std::ostream& err);

}  // namespace cli
