// The POSIX calls of posix_calls.h, for Linux and the browser's memory file
// system alike.
#include "posix_calls.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "files_shared.h"

namespace platform::posix {

// Device and inode together name a file, whatever path led to it; an inode number alone can repeat
// on another device.
FileId IdFromStat(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// O_CLOEXEC keeps the descriptor out of programs started by exec. The mode counts only when a file
// is created, less the umask: with umask 022, 0666 becomes 0644.
int OpenCall(const std::string& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); }

void CloseKeepingErrno(int fd) {
  // A close can set errno itself, which would hide why the hold was refused.
  const int error = errno;
  ::close(fd);
  errno = error;
}

void RemoveKeepingErrno(const std::string& path) {
  const int error = errno;
  ::unlink(path.c_str());
  errno = error;
}

std::int64_t ReadCall(int fd, void* buffer, std::int64_t count) {
  const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
  // An interrupted call moved no bytes and can be made again, so it is told apart from a real
  // failure.
  if (n < 0) return errno == EINTR ? shared::kCallInterrupted : shared::kCallFailed;
  return n;
}

std::int64_t WriteCall(int fd, const void* buffer, std::int64_t count) {
  const ssize_t n = ::write(fd, buffer, static_cast<size_t>(count));
  if (n < 0) return errno == EINTR ? shared::kCallInterrupted : shared::kCallFailed;
  return n;
}

// The descriptor's offset stays where it was, so writing from the start also takes a Seek.
bool Truncate(int fd) { return ::ftruncate(fd, 0) == 0; }

bool Flush(int fd) {
  // A folder opened read-only can be synced all the same; EINVAL means the
  // object cannot be synced at all (a pipe, a special file), which for a
  // folder on some file systems just means there is nothing to flush.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::int64_t Seek(int fd, std::int64_t offset, SeekOrigin origin) {
  // From the end, the offset is added to the size: -4 in a 10-byte file gives position 6.
  const off_t pos = ::lseek(fd, static_cast<off_t>(offset), origin == SeekOrigin::Begin ? SEEK_SET : SEEK_END);
  return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

std::optional<FileId> IdOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdFromStat(st);
}

std::optional<FileId> IdAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return IdFromStat(st);
}

bool NameTaken(const std::string& path) {
  // With lstat, a symbolic link whose target is gone still counts as taken.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool RemoveIfSame(const std::string& path, const FileId& id) {
  // A name that is gone, or now belongs to another file, is left alone and gives false.
  const std::optional<FileId> now = IdAt(path);
  return now && *now == id && ::unlink(path.c_str()) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file passes; a folder does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MayOpen(const std::string& path, bool write) {
  return ::access(path.c_str(), write ? (R_OK | W_OK) : R_OK) == 0;
}

// Adding an entry to a folder takes search permission as well as write permission.
bool MayCreateIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::string TemporaryName(const std::string& name) {
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The cut counts bytes, not characters.
  const std::string_view shortName = std::string_view(name).substr(0, 100);
  // The remainder keeps the stamp to ten digits at most.
  return shared::TemporaryName(shortName, kTemporaryMarker, static_cast<std::uint64_t>(::getpid()),
                               now % 1000000007ULL);
}

}  // namespace platform::posix
