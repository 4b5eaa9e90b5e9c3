// The set and copy commands: the window's Save and Save As for scripts.
#pragma once

#include <ostream>
#include <string>

#include "cli/fields.h"
#include "cli/status.h"

namespace cli {

// Both take the texts as given on the command line, UTF-8, and refuse them
// all (status 2, nothing touched) when any cannot be stored.

// Writes the named texts into an existing GXE file in place. Only bytes 0-107
// can change, and a field not named keeps every one of its bytes.
ExitStatus RunSet(const std::string& path, const gxe::HeaderTexts& utf8, std::ostream& err);

// Writes a copy of source to target with the named texts. An existing target
// is replaced only when force is set; the source itself, by any name, never.
ExitStatus RunCopy(const std::string& source, const std::string& target, const gxe::HeaderTexts& utf8, bool force,
                   std::ostream& err);

}  // namespace cli
