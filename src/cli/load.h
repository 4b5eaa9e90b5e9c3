// Reading a GXE file's header the way the window's Load does, for commands
// that go on to work with the file.
#pragma once

#include <ostream>
#include <string>

#include "gxe/header.h"

namespace cli {

// Reads the file's first 1156 bytes into image and applies the type test.
// Reports the reason on err and gives false when the file cannot be read, is
// too short for a header, or is not a GXE file.
bool LoadGxe(const std::string& path, gxe::GxeHeader& image, std::ostream& err);

}  // namespace cli
