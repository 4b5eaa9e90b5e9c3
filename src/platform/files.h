// The file routines the editor works through: open, create, read, write,
// position and close, with every open exclusive.
//
// While a handle is open, no other open of the same file succeeds: not from
// this process and not from another process that locks too, whatever name
// (symlink, hard link) it uses. A create that fails leaves an existing file
// exactly as it was.
//
// Paths are UTF-8 on every system. When a call fails, errno says why as far
// as callers here look at it (EEXIST for a name that is taken, on Windows as
// well).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

#ifdef _WIN32
// A Windows HANDLE, kept as an integer so that this header needs no
// windows.h and the invalid value (INVALID_HANDLE_VALUE) stays a constant.
using FileHandle = std::intptr_t;
#else
// A file descriptor.
using FileHandle = int;
#endif
inline constexpr FileHandle kInvalidHandle = -1;

enum class SeekOrigin { Begin, End };

// Opens an existing regular file to read. Gives kInvalidHandle on failure.
FileHandle OpenRead(const std::string& path);

// Every open to read goes through OpenRead, and a test may count them: the
// observer is called with the path of each open that succeeded. Where the
// system offers no way to watch opens from outside (Windows), this is how a
// test tells how often a file was read. An empty observer removes it. Set it
// while no other thread opens files; for tests only.
using OpenObserver = std::function<void(const std::string& path)>;
void SetOpenObserver(OpenObserver observer);

// Opens an existing regular file only to look at it, as a listing does, and
// gives its length from the same open. Its hold is shared: it is refused
// while an exclusive open (every other open here, from any process) or a
// writer that locks holds the file, and refuses them while it stands, so no
// writer of ours tears what it reads; but shared opens of one file stand
// together, so that many readers may look at once. Gives kInvalidHandle on
// failure. The open observer sees these opens too.
FileHandle OpenReadShared(const std::string& path, std::int64_t& length);

// Opens an existing regular file to read and write. Gives kInvalidHandle on failure.
FileHandle OpenReadWrite(const std::string& path);

// Creates a file to read and write, emptying an existing one, but only once
// the exclusive hold on it has been taken. When createdNew is given it is set
// to whether the file did not exist before this call.
FileHandle Create(const std::string& path, bool* createdNew = nullptr);

// Creates a file to read and write that must not exist yet; fails when any
// file (or link) of that name exists.
FileHandle CreateNew(const std::string& path);

// Reads up to count bytes; gives the count read (0 at the end) or -1.
// Retries on interruption and short reads until count or end of file.
std::int64_t Read(FileHandle handle, void* buffer, std::int64_t count);

// Writes count bytes; gives the count written or -1.
std::int64_t Write(FileHandle handle, const void* buffer, std::int64_t count);

// Copies count bytes from the source's position to the target's, moving both
// positions on; gives the count copied (less at the source's end) or -1.
// On Linux the kernel copies file to file where it can, without passing the
// bytes through this process; elsewhere they pass through a bounded buffer.
std::int64_t CopyBytes(FileHandle source, FileHandle target, std::int64_t count);

// Moves the position; gives the new position from the start or -1.
std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin);

// Closes the handle. Closing kInvalidHandle does nothing.
void Close(FileHandle handle);

// Flushes the file's data (and what is needed to find it: its size, and for a
// folder its entries) to the storage device. Gives whether that succeeded.
bool Sync(FileHandle handle);

// Every sync goes through one routine, and a test may watch it: the observer
// is called with the handle just before it is flushed, and a false answer
// makes that sync fail as a failing device would. An empty observer removes
// it. Not thread-safe; for tests only.
using SyncObserver = std::function<bool(FileHandle)>;
void SetSyncObserver(SyncObserver observer);

// Makes sure that count bytes from offset can be written in place without
// running out of room part-way: the process's file-size limit reaches past
// them (else errno EFBIG) and the file system has given them blocks (holes of
// a sparse file included; else errno ENOSPC). Nothing of the file changes.
// Where the file system cannot reserve ahead, only the limit is checked.
// Call it before a write of several parts that must land whole or not at all.
bool Reserve(FileHandle handle, std::int64_t offset, std::int64_t count);

// Makes a write past the process's file-size limit fail with an error (so
// that it is reported and the old file kept) instead of killing the process
// with no word. Programs call it once at start-up.
void TreatFileSizeLimitAsWriteError();

// Which file a name or handle stands for: equal ids are one file, by
// whatever names it goes.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileId&) const = default;
};

// The id of the open file.
std::optional<FileId> IdOf(FileHandle handle);

// The id of what the name itself is (a symbolic link is not followed).
std::optional<FileId> IdAt(const std::string& path);

// Whether anything at all, a dangling symbolic link included, is at path.
bool NameTaken(const std::string& path);

// Removes the name only while it still stands for the file `id`, so that a
// file another program has put there since stays. Gives whether it removed it.
bool RemoveIfSame(const std::string& path, const FileId& id);

enum class PlaceMode {
  New,      // the name must hold no file when the new one is put in place; a file that
            // appeared there meanwhile is never replaced (the commit fails instead)
  Replace,  // an existing file at the name (a symbolic link: the file it points to) is replaced
            // whole, keeping its permission bits; a target that cannot be opened to write or is
            // held open elsewhere (or by us: e.g. the loaded source) is refused up front. Where
            // nothing is at the name, as New.
};

// A whole file written under a temporary name in the target's folder and put
// in place only when complete: at every instant the name holds the whole old
// file (or nothing) or the whole new one.
//
// Replacing gives the name a new file: other hard links of the old file keep
// the old content, and a program that holds the old file open goes on
// reading the old content.
class StagedFile {
 public:
  StagedFile(const std::string& path, PlaceMode mode);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();  // not committed: the temporary file is removed, the name untouched

  // The temporary exists (and for Replace the existing target is held).
  bool valid() const;
  // Write the new content through this (read/write, exclusive).
  FileHandle handle() const;
  // Replace: the existing file, held since the construction (read/write,
  // exclusive), so that the new content can be made from the old with no
  // other writer between; kInvalidHandle where nothing was there.
  FileHandle existing() const;
  // Syncs the data, moves it into place, syncs the folder. False: the name is
  // untouched, except when only the last step, the folder's sync, failed:
  // then the name holds the whole new file, but it may not outlive a crash.
  bool Commit();

 private:
  // Each platform keeps its own state here.
  struct State;
  std::unique_ptr<State> state_;
};

// What a whole-file write through a StagedFile came to.
enum class WholeFileResult {
  Written,       // the whole file is at the path, synced
  TargetExists,  // PlaceMode::New and something is at the path (or appeared there); untouched
  CannotCreate,  // the new file could not be begun (or the existing one is held); nothing was written
  WriteError,    // a write, the sync or putting the file in place failed; the path holds what it held
};

// Writes a whole file at path through a StagedFile: `write` puts the content
// through the handle and says whether all of it went (a short count is as
// much a failure as an error: the file would be cut off). On every failure
// the name holds what it held before and the temporary is gone; errno says
// why, except for TargetExists.
WholeFileResult WriteWholeFile(const std::string& path, PlaceMode mode, const std::function<bool(FileHandle)>& write);
// The same for bytes in memory.
WholeFileResult WriteWholeFile(const std::string& path, PlaceMode mode, std::span<const std::uint8_t> bytes);

// Whether a regular file (not a folder) exists at path.
bool FileExists(const std::string& path);

// Removes the file at path; gives whether it did.
bool Remove(const std::string& path);

// What a path names, following symbolic links. These answer questions a
// caller asks to explain a refusal; none of them opens a file to read or
// write, so none is refused by another open's hold.
enum class PathKind {
  Missing,     // nothing at all
  BrokenLink,  // a symbolic link that leads nowhere
  File,        // a regular file
  Folder,
  Other,       // a device, pipe, socket and the like
  Unreachable, // the look-up itself failed (a folder on the way this user may not search, a name
               // too long, a loop of symbolic links, an I/O error); errno says why
};
PathKind KindOf(const std::string& path);

// Paths as names, by the rules of the system at hand; nothing on disk is
// asked. On POSIX only "/" separates. On Windows "\" and "/" both do, and a
// path may begin with a drive ("C:") or a server's share ("\\server\share").
//
// Whether path is absolute: it begins with "/" on POSIX; on Windows with a
// drive and a separator ("C:\") or with two separators (a share). "\a" and
// "C:a" depend on the current drive or folder, so they are relative.
bool IsAbsolutePath(const std::string& path);

// The path without its last part and the separators before that part, but
// never shorter than its root: "/a/b.gxe" gives "/a", "/b.gxe" gives "/",
// "b.gxe" gives "", and on Windows "C:\b.gxe" gives "C:\".
std::string ParentPath(const std::string& path);

// The path made absolute against the current folder. On Windows it is read
// as an open of it would be: "/" becomes "\", and "." and ".." go. Empty
// where that cannot be done (no current folder; on Windows, not UTF-8).
std::string AbsolutePath(const std::string& path);

// Whether this user may open the file at path to read (with write: to read
// and write), leaving aside whether another open holds it.
bool MayOpen(const std::string& path, bool write);

// Whether this user may make new files in folder.
bool MayCreateIn(const std::string& folder);

// Whether both paths exist and name the same file, following symbolic links.
bool SameFile(const std::string& a, const std::string& b);

// The path as the user knows the file, to show: the path itself, but for a
// file the browser handed the page, which the user knows by its name alone.
std::string ShownPath(const std::string& path);

// Closes a handle when it leaves scope.
class ScopedFile {
 public:
  explicit ScopedFile(FileHandle handle = kInvalidHandle) : handle_(handle) {}
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ~ScopedFile() { Close(handle_); }

  FileHandle get() const { return handle_; }
  bool valid() const { return handle_ != kInvalidHandle; }
  void close() {
    Close(handle_);
    handle_ = kInvalidHandle;
  }

 private:
  FileHandle handle_;
};

}  // namespace platform
