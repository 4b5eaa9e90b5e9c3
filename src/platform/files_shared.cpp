#include "files_shared.h"

#include <algorithm>
#include <vector>

namespace platform::shared {

std::int64_t CopyThroughBuffer(FileHandle source, FileHandle target, std::int64_t count, std::int64_t done) {
  // 4 MiB at a time at most: a file of any length is copied in bounded memory.
  constexpr std::int64_t kChunk = 4 << 20;
  std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count - done, 0, kChunk)));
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

namespace {

OpenObserver& Observer() {
  static OpenObserver observer;
  return observer;
}

}  // namespace

FileHandle ReportOpenRead(const std::string& path, FileHandle handle) {
  if (handle != kInvalidHandle && Observer()) Observer()(path);
  return handle;
}

}  // namespace platform::shared

namespace platform {

void SetOpenObserver(OpenObserver observer) { shared::Observer() = std::move(observer); }

WholeFileResult WriteWholeFile(const std::string& path, PlaceMode mode, const std::function<bool(FileHandle)>& write) {
  StagedFile file(path, mode);
  if (!file.valid()) {
    return mode == PlaceMode::New && NameTaken(path) ? WholeFileResult::TargetExists : WholeFileResult::CannotCreate;
  }
  if (!write(file.handle())) return WholeFileResult::WriteError;
  // Until the commit the name holds what it held before; the staged file
  // removes its temporary on every path out.
  const std::optional<FileId> ours = IdOf(file.handle());
  if (!file.Commit()) {
    // A new file's name taken by another file meanwhile is left to whoever took it.
    const bool takenByAnother = NameTaken(path) && IdAt(path) != ours;
    return mode == PlaceMode::New && takenByAnother ? WholeFileResult::TargetExists : WholeFileResult::WriteError;
  }
  return WholeFileResult::Written;
}

WholeFileResult WriteWholeFile(const std::string& path, PlaceMode mode, std::span<const std::uint8_t> bytes) {
  return WriteWholeFile(path, mode, [bytes](FileHandle handle) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    return Write(handle, bytes.data(), size) == size;
  });
}

}  // namespace platform
