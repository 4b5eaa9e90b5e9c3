// What the file routines of every system share, built on the routines of
// files.h. Not for callers outside src/platform.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace platform::shared {

// Moves count bytes (less at the source's end) from the source's position to
// the target's through a bounded buffer, adding to `done`, which says how
// many bytes an earlier means has moved already. Gives the new total, or -1
// when a read or write failed before anything moved at all.
std::int64_t CopyThroughBuffer(FileHandle source, FileHandle target, std::int64_t count, std::int64_t done);

// Tells the observer of SetOpenObserver, if any, of an open of `path` to
// read; gives the handle back unchanged.
FileHandle ReportOpenRead(const std::string& path, FileHandle handle);

}  // namespace platform::shared
