// The info command: what the header of each file says.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/status.h"

namespace cli {

// Reports every file in order, as text or as one JSON document on out; a file
// that cannot be read, is too short or fails the type test is reported for
// itself (in the listing and on err) and the others go on. A listing that
// cannot be written to out in full is reported on err and is a failure too.
ExitStatus RunInfo(const std::vector<std::string>& paths, bool json, std::ostream& out, std::ostream& err);

}  // namespace cli
