// What the file routines of every system share: the algorithms written once
// above the system calls (files_shared.cpp, files_calls.cpp), over the few
// primitives declared here that each system's file gives. Not for callers outside src/platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace platform::shared {

// ---- What each system gives (files_posix.cpp, files_win32.cpp, files_web.cpp) ----

// What one read or write call of the system came to: the count of bytes it
// moved (0: the file's end, or nothing moved), kCallFailed, or
// kCallInterrupted when it was interrupted before it moved anything and is
// to be made again.
inline constexpr std::int64_t kCallFailed = -1;
inline constexpr std::int64_t kCallInterrupted = -2;
std::int64_t ReadCall(FileHandle handle, void* buffer, std::int64_t count);
std::int64_t WriteCall(FileHandle handle, const void* buffer, std::int64_t count);

// Cuts an open file to length 0; errno says why it could not.
bool Truncate(FileHandle handle);

// Flushes the file (or folder) to the storage device, as Sync promises.
bool Flush(FileHandle handle);

// Whether Create may make or empty a file at path; errno says why not.
bool MayCreate(const std::string& path);

// Sees to it, for Reserve, that count bytes from offset (both checked, count
// above 0) can be written without running out of space or past a limit.
bool Allocate(FileHandle handle, std::int64_t offset, std::int64_t count);

// ---- Written once (files_shared.cpp) ----

// Moves count bytes (less at the source's end) from the source's position to
// the target's through a bounded buffer, adding to `done`, which says how
// many bytes an earlier means has moved already. Gives the new total, or -1
// when a read or write failed before anything moved at all.
std::int64_t CopyThroughBuffer(FileHandle source, FileHandle target, std::int64_t count, std::int64_t done);

// Tells the observer of SetOpenObserver, if any, of an open of `path` to
// read; gives the handle back unchanged.
FileHandle ReportOpenRead(const std::string& path, FileHandle handle);

// Closes the handle and leaves errno as it was, for a failure that the
// caller reports after the close.
void CloseKeepingErrno(FileHandle handle);

// Whether c separates the parts of a path: "/" on every system, "\" too on
// Windows.
template <class Char>
constexpr bool IsSeparator(Char c) {
#ifdef _WIN32
  return c == Char('/') || c == Char('\\');
#else
  return c == Char('/');
#endif
}

// Where the last part of a path (its name) begins: just after its last
// separator, or 0 when it has none.
template <class Char>
std::size_t NameStart(std::basic_string_view<Char> path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

// The folder part and the name part of a path ("." for a bare name, "/"
// for a name at the root).
std::pair<std::string, std::string> SplitPath(const std::string& path);

// The names of the temporaries of staged writes: ".NAME" + marker +
// "PID-COUNT-STAMP.tmp", where PID is the writing process, COUNT counts the
// names this process made, and STAMP is the system's clock, so that two
// writers never meet and a name is never made twice. The marker sets each
// system's form apart.
std::string TemporaryName(std::string_view name, std::string_view marker, std::uint64_t process,
                          std::uint64_t stamp);
// The process that made a temporary of that form (name and marker as
// above), or nothing for any other name. Only names of exactly that form,
// with a process of at most ten digits, are taken.
std::optional<std::uint64_t> TemporaryOwner(std::string_view name, std::string_view marker);

}  // namespace platform::shared
