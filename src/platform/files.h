// The file routines the editor works through: open, create, read, write,
// position and close, with every open exclusive.
//
// While a handle is open, no other open of the same file succeeds: not from
// this process and not from another process that locks too, whatever name
// (symlink, hard link) it uses. A create that fails leaves an existing file
// exactly as it was.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kInvalidHandle = -1;

enum class SeekOrigin { Begin, End };

// Opens an existing regular file to read. Gives kInvalidHandle on failure.
FileHandle OpenRead(const std::string& path);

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
// The kernel copies file to file where it can, without passing the bytes
// through this process.
std::int64_t CopyBytes(FileHandle source, FileHandle target, std::int64_t count);

// Moves the position; gives the new position from the start or -1.
std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin);

// Flushes the file's data (and what is needed to find it) to the storage device.
bool Sync(FileHandle handle);

// Closes the handle. Closing kInvalidHandle does nothing.
void Close(FileHandle handle);

// Whether a regular file (not a folder) exists at path.
bool FileExists(const std::string& path);

// Removes the file at path; gives whether it did.
bool Remove(const std::string& path);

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
