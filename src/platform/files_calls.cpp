// The file routines that every system writes the same way above its own
// calls (files_shared.h): reads and writes that go on until done, Create,
// Reserve, and the one sync with its observer. The browser's calls
// (files_web.cpp) set its picked files apart from its memory file system.
#include <cerrno>
#include <string>
#include <utility>

#include "files_shared.h"

namespace platform {

namespace {

SyncObserver& SyncWatcher() {
  static SyncObserver observer;
  return observer;
}

}  // namespace

void SetSyncObserver(SyncObserver observer) { SyncWatcher() = std::move(observer); }

// The one routine every sync goes through, file or folder.
bool Sync(FileHandle handle) {
  if (handle == kInvalidHandle) return false;
  if (SyncWatcher() && !SyncWatcher()(handle)) {
    errno = EIO;
    return false;
  }
  return shared::Flush(handle);
}

// Retries on interruption and short reads until count or the file's end.
std::int64_t Read(FileHandle handle, void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = shared::ReadCall(handle, out + done, count - done);
    if (n == shared::kCallInterrupted) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A failure after some bytes went gives their count: the caller sees a
// short write.
std::int64_t Write(FileHandle handle, const void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = shared::WriteCall(handle, in + done, count - done);
    if (n == shared::kCallInterrupted) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

FileHandle Create(const std::string& path, bool* createdNew) {
  if (!shared::MayCreate(path)) return kInvalidHandle;
  // First try to make a new file, so we know whether the file is ours;
  // otherwise open the existing one and empty it only once it is held.
  // (Windows' CREATE_ALWAYS and TRUNCATE_EXISTING, or O_TRUNC, would empty
  // it in the same call that could still be refused for the file's kind.)
  FileHandle handle = CreateNew(path);
  const bool isNew = handle != kInvalidHandle;
  if (!isNew) {
    if (errno != EEXIST) return kInvalidHandle;
    handle = OpenReadWrite(path);
    if (handle == kInvalidHandle) return kInvalidHandle;
    if (!shared::Truncate(handle)) {
      shared::CloseKeepingErrno(handle);
      return kInvalidHandle;
    }
  }
  if (createdNew) *createdNew = isNew;
  return handle;
}

bool Reserve(FileHandle handle, std::int64_t offset, std::int64_t count) {
  if (handle == kInvalidHandle || offset < 0 || count < 0) {
    errno = EINVAL;
    return false;
  }
  return count == 0 || shared::Allocate(handle, offset, count);
}

}  // namespace platform
