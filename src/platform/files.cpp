#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

// Opens without blocking: a FIFO would otherwise hang the window.
int OpenDescriptor(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
}

// Takes the exclusive hold on a freshly opened descriptor: only a regular
// file, and only while no other open of it holds it. flock conflicts between
// separate opens even inside one process, so one mechanism covers both the
// in-process and the cross-process case.
bool Hold(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  const int fl = ::fcntl(fd, F_GETFL);
  return fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

FileHandle OpenHeld(const std::string& path, int flags) {
  const int fd = OpenDescriptor(path, flags);
  if (fd < 0) return kInvalidHandle;
  if (!Hold(fd)) {
    ::close(fd);
    return kInvalidHandle;
  }
  return fd;
}

}  // namespace

FileHandle OpenRead(const std::string& path) { return OpenHeld(path, O_RDONLY); }

FileHandle OpenReadWrite(const std::string& path) { return OpenHeld(path, O_RDWR); }

// Removes the file again should the hold fail, so a failed create leaves nothing.
FileHandle CreateNew(const std::string& path) {
  const int fd = OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return kInvalidHandle;
  if (!Hold(fd)) {
    ::close(fd);
    ::unlink(path.c_str());
    return kInvalidHandle;
  }
  return fd;
}

FileHandle Create(const std::string& path, bool* createdNew) {
  // First try to make a new file, so we know whether the file is ours;
  // otherwise open the existing one and empty it only once it is held.
  FileHandle fd = CreateNew(path);
  const bool isNew = fd != kInvalidHandle;
  if (!isNew) {
    if (errno != EEXIST) return kInvalidHandle;
    fd = OpenHeld(path, O_RDWR);
    if (fd == kInvalidHandle) return kInvalidHandle;
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return kInvalidHandle;
    }
  }
  if (createdNew) *createdNew = isNew;
  return fd;
}

std::int64_t Read(FileHandle handle, void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, out + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t Write(FileHandle handle, const void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, in + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t CopyBytes(FileHandle source, FileHandle target, std::int64_t count) {
  if (source == kInvalidHandle || target == kInvalidHandle || count < 0) return -1;
  std::int64_t done = 0;
  // copy_file_range first; file systems or kernels that cannot do it for
  // these two files say so before anything moved, and the buffer takes over.
  while (done < count) {
    const ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, static_cast<size_t>(count - done), 0);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n == 0) return done;  // the source's end
    if (errno == EINTR) continue;
    if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
    return done > 0 ? done : -1;
  }
  if (done == count) return done;

  constexpr std::int64_t kChunk = 4 << 20;
  std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
  while (done < count) {
    const std::int64_t want = std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size()));
    const std::int64_t got = Read(source, buffer.data(), want);
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    const std::int64_t put = Write(target, buffer.data(), got);
    if (put > 0) done += put;
    if (put != got) return done > 0 ? done : -1;
  }
  return done;
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) {
  if (handle == kInvalidHandle) return -1;
  const off_t pos = ::lseek(handle, static_cast<off_t>(offset), origin == SeekOrigin::Begin ? SEEK_SET : SEEK_END);
  return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

bool Sync(FileHandle handle) {
  int result;
  do {
    result = ::fsync(handle);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void Close(FileHandle handle) {
  if (handle != kInvalidHandle) ::close(handle);  // closing drops the flock too
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace platform
