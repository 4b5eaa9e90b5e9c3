#include "platform/files.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <stdio.h>  // renameat2
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <string_view>
#include <utility>

#include "files_shared.h"
#include "posix_calls.h"

namespace platform {
namespace {

using posix::IdFromStat;

// Opens without blocking: a FIFO would otherwise hang the window.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY;

// How an open holds its file against other opens.
enum class HoldKind {
  Read,       // exclusive, to read
  ReadWrite,  // exclusive, to read and write
  Shared,     // shared with other shared holds, to read
};

// Takes the hold on a freshly opened descriptor: only a regular file, and
// only while no other open of it holds it against this kind. flock conflicts
// between separate opens even inside one process, so one mechanism covers
// both the in-process and the cross-process case. Programs that lock with
// POSIX record locks instead never see a flock, so an open-file-description
// lock over the whole file is taken beside it: a write lock where the
// descriptor may write, else a read lock (the only kind a read-only
// descriptor may take), which still shuts out any writer's lock. Gives the
// file's length through `length` where asked.
//
// O_NONBLOCK, needed only so that opening a FIFO cannot hang, is left set:
// reads and writes of regular files never block on it.
bool Hold(int fd, HoldKind kind, std::int64_t* length = nullptr) {
  struct stat st {};
  const int flockMode = kind == HoldKind::Shared ? LOCK_SH : LOCK_EX;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, flockMode | LOCK_NB) != 0) return false;
  struct flock lock {};
  lock.l_type = kind == HoldKind::ReadWrite ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  if (length) *length = static_cast<std::int64_t>(st.st_size);
  return true;
}

FileHandle OpenHeld(const std::string& path, int flags, HoldKind kind, std::int64_t* length = nullptr) {
  return posix::OpenHeld(path, flags | kOpenFlags, [&](int fd) { return Hold(fd, kind, length); });
}

FileHandle OpenHeld(const std::string& path, int flags) {
  return OpenHeld(path, flags, (flags & O_ACCMODE) == O_RDONLY ? HoldKind::Read : HoldKind::ReadWrite);
}

}  // namespace

bool shared::Flush(FileHandle fd) { return posix::Flush(fd); }

namespace {

using shared::SplitPath;

// Where a chain of symbolic links at path ends: the path of the file a write
// to path would reach, which need not exist yet. std::nullopt for a loop.
std::optional<std::string> FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) return std::nullopt;
    if (target.front() != '/') {
      const auto [folder, name] = SplitPath(path);
      target = (folder == "/" ? std::string("/") : folder + "/") + target;
    }
    path = std::move(target);
  }
  return std::nullopt;
}

using posix::kTemporaryMarker;
using posix::TemporaryName;

// Removes from the folder the temporaries that staged writes of processes no
// longer running left behind (killed between giving the new file a name and
// removing the old one). Only names of exactly our form are looked at, only
// regular files are removed, and a process that still runs keeps its own.
void RemoveOrphanedTemporaries(int folderFd) {
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* folder = ::fdopendir(listFd);
  if (!folder) {
    ::close(listFd);
    return;
  }
  const int error = errno;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    const std::optional<std::uint64_t> owner = shared::TemporaryOwner(name, kTemporaryMarker);
    if (!owner || *owner == 0 || *owner > 0x7FFFFFFF) continue;
    const auto pid = static_cast<pid_t>(*owner);
    if (pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      ::unlinkat(folderFd, name.c_str(), 0);
    }
  }
  ::closedir(folder);
  errno = error;
}

// Gives the new file the extended attributes of the one it replaces: access
// control lists (kept as the attributes system.posix_acl_*) and the user's
// own. Attributes that only a privileged process may set are left to the
// system. False, with errno, when one that must stay could not be copied.
bool CopyAttributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    const bool needed = name.starts_with("user.") || name.starts_with("system.posix_acl_");
    ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0) {
      if (needed) return false;
      continue;
    }
    std::string value(static_cast<std::size_t>(length), '\0');
    length = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (length < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) {
      if (needed) return false;
    }
  }
  return true;
}

}  // namespace

FileHandle OpenRead(const std::string& path) { return shared::ReportOpenRead(path, OpenHeld(path, O_RDONLY)); }

FileHandle OpenReadShared(const std::string& path, std::int64_t& length) {
  return shared::ReportOpenRead(path, OpenHeld(path, O_RDONLY, HoldKind::Shared, &length));
}

FileHandle OpenReadWrite(const std::string& path) { return OpenHeld(path, O_RDWR); }

// Removes the file again should the hold fail, so a failed create leaves nothing.
FileHandle CreateNew(const std::string& path) {
  return posix::CreateHeld(path, O_RDWR | kOpenFlags, [](int fd) { return Hold(fd, HoldKind::ReadWrite); });
}

bool shared::Truncate(FileHandle handle) { return posix::Truncate(handle); }

std::int64_t shared::ReadCall(FileHandle handle, void* buffer, std::int64_t count) {
  return posix::ReadCall(handle, buffer, count);
}

std::int64_t shared::WriteCall(FileHandle handle, const void* buffer, std::int64_t count) {
  return posix::WriteCall(handle, buffer, count);
}

bool shared::MayCreate(const std::string&) { return true; }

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
  return shared::CopyThroughBuffer(source, target, count, done);
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) {
  return handle == kInvalidHandle ? -1 : posix::Seek(handle, offset, origin);
}

void Close(FileHandle handle) {
  if (handle != kInvalidHandle) ::close(handle);  // closing drops the flock too
}

bool FileExists(const std::string& path) { return posix::FileExists(path); }

bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool shared::Allocate(FileHandle handle, std::int64_t offset, std::int64_t count) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count) > limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  // Allocates any holes and, past the end, blocks the write will take;
  // changes no byte and not the file's length.
  while (::fallocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(count)) != 0) {
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP;
  }
  return true;
}

// SIGXFSZ kills by default; ignored, the write that crosses the limit fails
// with EFBIG and the caller reports it like any other write error.
void TreatFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

std::optional<FileId> IdOf(FileHandle handle) {
  if (handle == kInvalidHandle) return std::nullopt;
  return posix::IdOf(handle);
}

std::optional<FileId> IdAt(const std::string& path) { return posix::IdAt(path); }

bool NameTaken(const std::string& path) { return posix::NameTaken(path); }

bool RemoveIfSame(const std::string& path, const FileId& id) { return posix::RemoveIfSame(path, id); }

// ---- StagedFile -------------------------------------------------------------
//
// The new content goes to an unnamed file in the target's folder
// (O_TMPFILE), so that a process killed part-way leaves nothing behind; file
// systems without it get a hidden temporary name instead. The commit syncs
// the data, then gives the file its name: for a new target by linking it
// there (link and RENAME_NOREPLACE both fail on any existing name, so a file
// that appeared meanwhile is never replaced); for an existing target by
// swapping the two names in one step (RENAME_EXCHANGE) and checking that the
// file swapped out is the one held since the start, swapping back if another
// file had been renamed onto the name meanwhile. Last, the folder is synced
// so that the new name itself survives a crash.

struct StagedFile::State {
  std::string folder;    // where the target and the temporary live
  std::string name;      // the target's name in folder
  std::string tempName;  // the temporary's name in folder, while it has one
  int folderFd = -1;
  int fd = -1;      // the temporary
  int heldFd = -1;  // Replace: the existing target, held until the commit
  FileId heldId{};
  bool committed = false;

  ~State() {
    if (!tempName.empty() && folderFd >= 0) ::unlinkat(folderFd, tempName.c_str(), 0);
    for (int d : {fd, heldFd, folderFd}) {
      if (d >= 0) ::close(d);
    }
  }

  // Gives the temporary a hidden name in the folder, when it has none yet.
  bool NameTemporary() {
    if (!tempName.empty()) return true;
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string candidate = TemporaryName(name);
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, self.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno == ENOENT && ::linkat(fd, "", folderFd, candidate.c_str(), AT_EMPTY_PATH) == 0)) {
        tempName = std::move(candidate);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  bool PlaceNew() {
    if (tempName.empty()) {
      // An unnamed file takes the target's name directly; linkat never
      // replaces an existing name.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno != ENOENT) return false;
      return ::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0;
    }
    if (::renameat2(folderFd, tempName.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0) {
      tempName.clear();
      return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No RENAME_NOREPLACE here: a link does the same, then the temporary
    // name goes.
    if (::linkat(folderFd, tempName.c_str(), folderFd, name.c_str(), 0) != 0) return false;
    ::unlinkat(folderFd, tempName.c_str(), 0);
    tempName.clear();
    return true;
  }

  bool StillHeldAtName() const {
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IdFromStat(st) == heldId;
  }

  bool PlaceOver() {
    if (!NameTemporary()) return false;
    if (!StillHeldAtName()) {
      errno = ESTALE;
      return false;
    }
    if (::renameat2(folderFd, tempName.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat swapped {};
      if (::fstatat(folderFd, tempName.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) != 0 || IdFromStat(swapped) != heldId) {
        // Another file was put at the name between the check and the swap:
        // give it its name back and leave it alone.
        ::renameat2(folderFd, tempName.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE);
        errno = ESTALE;
        return false;
      }
      // The old file now has the temporary name, which the state removes.
      return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::renameat(folderFd, tempName.c_str(), folderFd, name.c_str()) != 0) return false;
    tempName.clear();
    return true;
  }
};

StagedFile::StagedFile(const std::string& path, PlaceMode mode) : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::optional<std::string> target = path;
  struct stat existing {};
  const bool taken = ::lstat(path.c_str(), &existing) == 0;
  if (mode == PlaceMode::New && taken) {
    errno = EEXIST;
    return;
  }
  if (mode == PlaceMode::Replace && taken) {
    target = FollowLinks(path);
    if (!target) {
      errno = ELOOP;
      return;
    }
    s.heldFd = OpenHeld(*target, O_RDWR);
    struct stat held {};
    if (s.heldFd < 0 || ::fstat(s.heldFd, &held) != 0) return;
    s.heldId = IdFromStat(held);
    existing = held;
  }
  const bool replacing = s.heldFd >= 0;
  std::tie(s.folder, s.name) = SplitPath(*target);
  if (s.name.empty() || s.name == "." || s.name == "..") {
    errno = EISDIR;
    return;
  }
  s.folderFd = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.folderFd < 0) return;
  RemoveOrphanedTemporaries(s.folderFd);

  s.fd = ::openat(s.folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (s.fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return;
    for (int attempt = 0; attempt < 16 && s.fd < 0; ++attempt) {
      std::string candidate = TemporaryName(s.name);
      s.fd = ::openat(s.folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (s.fd >= 0) {
        s.tempName = std::move(candidate);
      } else if (errno != EEXIST) {
        return;
      }
    }
    if (s.fd < 0) return;
  }
  if (!Hold(s.fd, HoldKind::ReadWrite)) {
    shared::CloseKeepingErrno(s.fd);
    s.fd = -1;
    return;
  }
  if (replacing) {
    // The new file stands in for the old one: the same permission bits and,
    // where we may give them, the same owner and group.
    if (::fchmod(s.fd, existing.st_mode & 07777) != 0) {
      shared::CloseKeepingErrno(s.fd);
      s.fd = -1;
      return;
    }
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      if (::fchown(s.fd, existing.st_uid, existing.st_gid) == 0) ::fchmod(s.fd, existing.st_mode & 07777);
    }
    if (!CopyAttributes(s.heldFd, s.fd)) {
      shared::CloseKeepingErrno(s.fd);
      s.fd = -1;
      return;
    }
  }
}

StagedFile::~StagedFile() = default;

bool StagedFile::valid() const { return state_->fd >= 0; }

FileHandle StagedFile::handle() const { return state_->fd >= 0 ? state_->fd : kInvalidHandle; }

FileHandle StagedFile::existing() const { return state_->heldFd >= 0 ? state_->heldFd : kInvalidHandle; }

bool StagedFile::Commit() {
  State& s = *state_;
  if (s.fd < 0 || s.committed) return false;
  if (!Sync(s.fd)) return false;
  if (!(s.heldFd >= 0 ? s.PlaceOver() : s.PlaceNew())) return false;
  s.committed = true;
  // The old file (swapped out to the temporary name) goes now, and with it
  // the hold on it.
  if (!s.tempName.empty()) {
    ::unlinkat(s.folderFd, s.tempName.c_str(), 0);
    s.tempName.clear();
  }
  if (s.heldFd >= 0) {
    ::close(s.heldFd);
    s.heldFd = -1;
  }
  return Sync(s.folderFd);
}

PathKind KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // The look-up itself failed, for the reason errno keeps.
    if (errno != ENOENT && errno != ENOTDIR) return PathKind::Unreachable;
    struct stat link {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? PathKind::BrokenLink : PathKind::Missing;
  }
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool MayOpen(const std::string& path, bool write) { return posix::MayOpen(path, write); }

bool MayCreateIn(const std::string& folder) { return posix::MayCreateIn(folder); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
