// The copy command: the window's Save As for scripts.
#pragma once

#include <ostream>
#include <string>

#include "cli/fields.h"
#include "cli/status.h"

namespace cli {

// Writes a copy of source to target with the named texts (UTF-8, as given on
// the command line), or refuses them all (status 2, nothing touched) when
// any cannot be stored. An existing target is replaced only when force is
// set; the source itself, by any name, never.
ExitStatus RunCopy(const std::string& source, const std::string& target, const gxe::HeaderTexts& utf8, bool force,
                   std::ostream& err);

}  // namespace cli
