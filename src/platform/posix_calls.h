// The POSIX calls that Linux (files_posix.cpp) and the browser's memory file
// system (files_web.cpp) both make the same way, each behind its own
// dispatch: the browser first sets its picked files apart. Only plain
// descriptors and paths here. Not for callers outside src/platform.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform::posix {

FileId IdFromStat(const struct stat& st);

// Opens path with flags and takes the caller's hold on the new descriptor;
// where the hold is refused, closes it again, keeping the hold's errno.
template <class TakeHold>
int OpenHeld(const std::string& path, int flags, TakeHold&& hold);
// Makes a new file at path (flags gain O_CREAT | O_EXCL) and takes the hold;
// where the hold is refused, the file goes again, so that nothing is left.
template <class TakeHold>
int CreateHeld(const std::string& path, int flags, TakeHold&& hold);

// What one read or write came to, as shared::ReadCall and WriteCall say.
std::int64_t ReadCall(int fd, void* buffer, std::int64_t count);
std::int64_t WriteCall(int fd, const void* buffer, std::int64_t count);
bool Truncate(int fd);
// fsync, made again when interrupted.
bool Flush(int fd);
std::int64_t Seek(int fd, std::int64_t offset, SeekOrigin origin);

std::optional<FileId> IdOf(int fd);
// Of the name itself: a symbolic link is not followed.
std::optional<FileId> IdAt(const std::string& path);
bool NameTaken(const std::string& path);
bool RemoveIfSame(const std::string& path, const FileId& id);
bool FileExists(const std::string& path);
bool MayOpen(const std::string& path, bool write);
bool MayCreateIn(const std::string& folder);

// What sets our temporaries apart here: ".NAME.varnick-PID-COUNT-STAMP.tmp".
inline constexpr std::string_view kTemporaryMarker = ".varnick-";

// A name for a temporary beside `name`, unlikely to be taken, and hidden
// from plain listings. Never reused within the process. A long name is cut,
// so that the temporary's stays within the file system's limit.
std::string TemporaryName(const std::string& name);

// ---- The templates' bodies ----

void CloseKeepingErrno(int fd);
int OpenCall(const std::string& path, int flags);
void RemoveKeepingErrno(const std::string& path);

template <class TakeHold>
int OpenHeld(const std::string& path, int flags, TakeHold&& hold) {
  const int fd = OpenCall(path, flags);
  if (fd < 0) return -1;
  if (!hold(fd)) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

template <class TakeHold>
int CreateHeld(const std::string& path, int flags, TakeHold&& hold) {
  const int fd = OpenCall(path, flags | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  if (!hold(fd)) {
    CloseKeepingErrno(fd);
    RemoveKeepingErrno(path);
    return -1;
  }
  return fd;
}

}  // namespace platform::posix
