// Whether standard output is a terminal that can take colour escapes.
#pragma once

namespace cli {

// True when standard output is a terminal, NO_COLOR is unset or empty, and
// (on Windows) the console has accepted virtual-terminal processing, which
// it needs to read 24-bit colour escapes, and UTF-8 output. Otherwise output
// is a file, a pipe or a user's choice, and gets no escapes.
bool ColourTerminalOutput();

}  // namespace cli
