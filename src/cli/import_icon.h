// The icon command's import: setting icon frames from a picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/status.h"

namespace cli {

struct ImportOptions {
  std::string picture;               // the PNG, BMP or GIF file
  std::uint32_t firstFrame = 0;      // the frame the picture (a GIF's first frame) sets
  std::uint8_t transparentIndex = 0; // the index fully transparent pixels take
  bool dither = false;
  bool dryRun = false;
};

// Sets frames firstFrame, firstFrame + 1, ... of the GXE file at path from the
// picture's frames, mapped onto the icon palette. Only those frames' bytes
// change, and the file is synced before success is reported: one frame in
// place, under one exclusive open; several in a whole new copy of the file
// that takes its name only when complete (platform::StagedFile), so that the
// name never holds some new frames and some old. A file that fails the type
// test, or a frame the icon size does not count or that lies beyond the end
// of the file, is refused before anything is written. With dryRun nothing is written, and out gets
// one line per frame on how well the picture maps.
ExitStatus RunImport(const std::string& path, const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
