// The file routines in the browser.
//
// Two kinds of file share the program's path space. Files the user picked
// or saves to live under /picked/ (web_files.h): they are objects of the
// page, read a slice at a time (Blob.slice), so that a header and a frame are
// all that is ever read of a file however large, and written through the
// File System Access API where the browser has it. Every other path is a
// file of the program's own memory file system, which only the tests have:
// the page's program is linked without one (web_no_file_system.js), and
// there nothing is at any other path.
//
// A page is one process with no other program beside it, so holding a file
// exclusively means no other open of it in this program.
//
// The picked files' registry and their open handles are in web_picked.cpp,
// how their writes reach the page in web_writeback.cpp, and the waiting for
// the page's promises in web_await.cpp. The algorithms every system shares
// are in files_calls.cpp and files_shared.cpp, and the memory file system's
// POSIX calls, the same as Linux makes them, in posix_calls.cpp; here is
// where a routine sets a picked file apart from a file of the memory file
// system.
#include <emscripten.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "files_shared.h"
#include "platform/files.h"
#include "platform/web_files.h"
#include "posix_calls.h"
#include "web_picked.h"

using emscripten::val;

namespace platform {

using namespace picked;

namespace {

// ---- Files of the memory file system ------------------------------------------

// The files open now, by id, and the id of each descriptor.
std::map<int, FileId>& MemoryOpens() {
  static std::map<int, FileId> opens;
  return opens;
}

// Takes the exclusive hold on a freshly opened descriptor: only a regular
// file, and only while no other open of it holds it.
bool Hold(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const FileId id = posix::IdFromStat(st);
  for (const auto& [other, otherId] : MemoryOpens()) {
    if (otherId == id) {
      errno = EWOULDBLOCK;
      return false;
    }
  }
  MemoryOpens()[fd] = id;
  return true;
}

FileHandle OpenHeld(const std::string& path, int flags) { return posix::OpenHeld(path, flags, Hold); }

}  // namespace

// ---- files.h --------------------------------------------------------------------

FileHandle OpenRead(const std::string& path) {
  const int id = PickedId(path);
  if (id < 0) return shared::ReportOpenRead(path, OpenHeld(path, O_RDONLY));
  if (PickedFiles().at(id).file.isUndefined()) {
    errno = ENOENT;
    return kInvalidHandle;
  }
  if (PickedHeld(id)) {
    errno = EWOULDBLOCK;
    return kInvalidHandle;
  }
  return shared::ReportOpenRead(path, NewPickedHandle(PickedOpen{.id = id}));
}

// The page lists no files, so nothing here needs to share a file with
// another reader: a shared open is an exclusive one that also gives the length.
FileHandle OpenReadShared(const std::string& path, std::int64_t& length) {
  const FileHandle handle = OpenRead(path);
  if (handle == kInvalidHandle) return handle;
  length = Seek(handle, 0, SeekOrigin::End);
  if (length < 0 || Seek(handle, 0, SeekOrigin::Begin) != 0) {
    const int error = errno;
    Close(handle);
    errno = error;
    return kInvalidHandle;
  }
  return handle;
}

FileHandle OpenReadWrite(const std::string& path) {
  const int id = PickedId(path);
  if (id < 0) return OpenHeld(path, O_RDWR);
  const Picked& picked = PickedFiles().at(id);
  if (picked.file.isUndefined()) {
    errno = ENOENT;
    return kInvalidHandle;
  }
  if (PickedHeld(id)) {
    errno = EWOULDBLOCK;
    return kInvalidHandle;
  }
  return NewPickedHandle(PickedOpen{.id = id, .writable = true});
}

FileHandle CreateNew(const std::string& path) {
  if (PickedId(path) >= 0) {
    // A picked name always stands for a file the user chose.
    errno = EEXIST;
    return kInvalidHandle;
  }
  return posix::CreateHeld(path, O_RDWR, Hold);
}

bool shared::MayCreate(const std::string& path) {
  if (PickedId(path) < 0) return true;
  // Only a StagedFile writes a picked file whole.
  errno = EROFS;
  return false;
}

bool shared::Truncate(FileHandle handle) { return posix::Truncate(handle); }

// A picked file's read gives all it has up to count at once, and so does
// its write; the memory file system's calls could be cut short like any
// system's, and files_calls.cpp goes on with them until done.
std::int64_t shared::ReadCall(FileHandle handle, void* buffer, std::int64_t count) {
  if (PickedOpen* open = FindPicked(handle)) return ReadPicked(*open, buffer, count);
  return posix::ReadCall(handle, buffer, count);
}

std::int64_t shared::WriteCall(FileHandle handle, const void* buffer, std::int64_t count) {
  if (PickedOpen* open = FindPicked(handle)) return WritePicked(*open, buffer, count);
  return posix::WriteCall(handle, buffer, count);
}

std::int64_t CopyBytes(FileHandle source, FileHandle target, std::int64_t count) {
  if (source == kInvalidHandle || target == kInvalidHandle || count < 0) return -1;
  PickedOpen* from = FindPicked(source);
  PickedOpen* to = FindPicked(target);
  if (from && !from->staged && to && to->staged && to->position == to->StagedSize()) {
    // A slice of the picked file: the browser copies it when the new file
    // is written, never through this program's memory.
    const std::int64_t size = PickedSize(PickedFiles().at(from->id));
    const std::int64_t length = std::max<std::int64_t>(0, std::min(count, size - from->position));
    if (length > 0) to->parts.push_back(Part{.source = from->id, .offset = from->position, .length = length});
    from->position += length;
    to->position += length;
    return length;
  }
  return shared::CopyThroughBuffer(source, target, count, 0);
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) {
  if (handle == kInvalidHandle) return -1;
  if (PickedOpen* open = FindPicked(handle)) {
    const std::int64_t size = open->staged ? open->StagedSize() : PickedSize(PickedFiles().at(open->id));
    const std::int64_t position = origin == SeekOrigin::Begin ? offset : size + offset;
    if (position < 0) {
      errno = EINVAL;
      return -1;
    }
    open->position = position;
    return position;
  }
  return posix::Seek(handle, offset, origin);
}

void Close(FileHandle handle) {
  if (handle == kInvalidHandle) return;
  if (PickedOpen* open = FindPicked(handle)) {
    // Writes not yet synced still reach the file, as a system's close
    // leaves them to it; only a sync reports whether they did.
    if (!open->staged) FlushInPlace(*open);
    PickedOpens().erase(handle);
    return;
  }
  MemoryOpens().erase(handle);
  ::close(handle);
}

// A staged picked file is written whole at its commit; one opened in place
// gets its writes now.
bool shared::Flush(FileHandle handle) {
  if (PickedOpen* open = FindPicked(handle)) return open->staged || FlushInPlace(*open);
  return posix::Flush(handle);
}

// The memory file system has all the room the page's memory gives it, and
// the browser sets no limit on a file's size.
bool shared::Allocate(FileHandle, std::int64_t, std::int64_t) { return true; }

// There is no file-size limit signal in the browser.
void TreatFileSizeLimitAsWriteError() {}

std::optional<FileId> IdOf(FileHandle handle) {
  if (handle == kInvalidHandle) return std::nullopt;
  if (const PickedOpen* open = FindPicked(handle)) {
    return FileId{kPickedDevice, static_cast<std::uint64_t>(open->id)};
  }
  return posix::IdOf(handle);
}

std::optional<FileId> IdAt(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return FileId{kPickedDevice, static_cast<std::uint64_t>(id)};
  return posix::IdAt(path);
}

bool NameTaken(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return !PickedFiles().at(id).file.isUndefined();
  return posix::NameTaken(path);
}

bool RemoveIfSame(const std::string& path, const FileId& id) {
  return PickedId(path) < 0 && posix::RemoveIfSame(path, id);
}

// ---- StagedFile -------------------------------------------------------------------
//
// A picked target gets its new content as parts, written whole when the
// commit closes the stream. A file of the memory file system is written
// under a temporary name in its folder and renamed over the target.

struct StagedFile::State {
  std::string path;
  std::string tempPath;
  FileHandle handle = kInvalidHandle;
  FileHandle held = kInvalidHandle;  // Replace: the existing target, held until the commit
  PlaceMode mode = PlaceMode::New;
  bool committed = false;

  ~State() {
    if (const PickedOpen* open = FindPicked(handle)) {
      const int id = open->id;
      PickedOpens().erase(handle);
      if (!committed) RemoveMade(id);
    } else if (handle != kInvalidHandle) {
      Close(handle);
      if (!committed && !tempPath.empty()) ::unlink(tempPath.c_str());
    }
    Close(held);
  }
};

StagedFile::StagedFile(const std::string& path, PlaceMode mode) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.path = path;
  s.mode = mode;
  if (const int id = PickedId(path); id >= 0) {
    if (mode == PlaceMode::New && !PickedFiles().at(id).file.isUndefined()) {
      errno = EEXIST;
      return;
    }
    if (PickedHeld(id)) {
      errno = EWOULDBLOCK;
      return;
    }
    s.handle = NewPickedHandle(PickedOpen{.id = id, .writable = true, .staged = true});
    return;
  }
  if (NameTaken(path)) {
    if (mode == PlaceMode::New) {
      errno = EEXIST;
      return;
    }
    s.held = OpenHeld(path, O_RDWR);
    if (s.held == kInvalidHandle) return;
  }
  const auto [folder, name] = shared::SplitPath(path);
  for (int attempt = 0; attempt < 16 && s.handle == kInvalidHandle; ++attempt) {
    s.tempPath = folder + "/" + posix::TemporaryName(name);
    s.handle = CreateNew(s.tempPath);
    if (s.handle == kInvalidHandle && errno != EEXIST) break;
  }
  if (s.handle == kInvalidHandle) s.tempPath.clear();
}

StagedFile::~StagedFile() = default;

bool StagedFile::valid() const { return state_->handle != kInvalidHandle; }

FileHandle StagedFile::handle() const { return state_->handle; }

FileHandle StagedFile::existing() const { return state_->held; }

bool StagedFile::Commit() {
  State& s = *state_;
  if (s.handle == kInvalidHandle || s.committed) return false;
  if (!Sync(s.handle)) return false;
  if (PickedOpen* open = FindPicked(s.handle)) {
    if (!CommitNew(*open)) return false;
    s.committed = true;
    return true;
  }
  if (s.mode == PlaceMode::New && NameTaken(s.path)) {
    errno = EEXIST;
    return false;
  }
  if (::rename(s.tempPath.c_str(), s.path.c_str()) != 0) return false;
  s.committed = true;
  return true;
}

bool FileExists(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return !PickedFiles().at(id).file.isUndefined();
  return posix::FileExists(path);
}

bool Remove(const std::string& path) { return PickedId(path) < 0 && ::unlink(path.c_str()) == 0; }

PathKind KindOf(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) {
    return PickedFiles().at(id).file.isUndefined() ? PathKind::Missing : PathKind::File;
  }
  if (IsPickedFolder(path)) return PathKind::Folder;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool MayOpen(const std::string& path, bool write) {
  // A picked file without a handle is written as a download instead.
  if (const int id = PickedId(path); id >= 0) return !PickedFiles().at(id).file.isUndefined();
  return posix::MayOpen(path, write);
}

bool MayCreateIn(const std::string& folder) { return folder.starts_with("/picked/") || posix::MayCreateIn(folder); }

std::string ShownPath(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return PickedFiles().at(id).name;
  return path;
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto ia = IdAt(a);
  const auto ib = IdAt(b);
  return ia && ib && *ia == *ib;
}

}  // namespace platform
