// The set command: the window's Save for scripts.
#pragma once

#include <ostream>
#include <string>

#include "cli/fields.h"
#include "cli/status.h"

namespace cli {

// Writes the named texts (UTF-8, as given on the command line) into an
// existing GXE file in place, or refuses them all (status 2, nothing
// touched) when any cannot be stored. Only bytes 0-107 can change, and a
// field not named keeps every one of its bytes.
ExitStatus RunSet(const std::string& path, const gxe::HeaderTexts& utf8, std::ostream& err);

}  // namespace cli
