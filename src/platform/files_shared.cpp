#include "files_shared.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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

namespace {

#ifdef _WIN32
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
#else
bool IsSeparator(char c) { return c == '/'; }
#endif

// How many bytes at the start of path are its root: the separators a path
// begins with, after, on Windows, a drive ("C:") or a share's server
// ("\\server").
std::size_t RootLength(const std::string& path) {
  std::size_t n = 0;
#ifdef _WIN32
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    n = 2;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    n = 2;
    while (n < path.size() && !IsSeparator(path[n])) ++n;
  }
#endif
  while (n < path.size() && IsSeparator(path[n])) ++n;
  return n;
}

}  // namespace

bool IsAbsolutePath(const std::string& path) {
#ifdef _WIN32
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]);
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::string ParentPath(const std::string& path) {
  const std::size_t root = RootLength(path);
  std::size_t end = path.size();
  while (end > root && !IsSeparator(path[end - 1])) --end;
  while (end > root && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

#ifndef _WIN32
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  if (!folder) return {};
  std::string absolute = folder.get();
  if (!absolute.ends_with('/')) absolute += '/';
  return absolute + path;
}
#endif

}  // namespace platform
