#include "files_shared.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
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

void CloseKeepingErrno(FileHandle handle) {
  const int error = errno;
  Close(handle);
  errno = error;
}

std::string TemporaryName(std::string_view name, std::string_view marker, std::uint64_t process,
                          std::uint64_t stamp) {
  static std::atomic<unsigned> counter{0};
  // Appended piece by piece: GCC 12 warns (wrongly) of overlapping copies
  // when a string is put in front of a temporary one.
  std::string temporary = ".";
  temporary.append(name).append(marker).append(std::to_string(process)).append("-");
  temporary.append(std::to_string(counter++)).append("-").append(std::to_string(stamp)).append(".tmp");
  return temporary;
}

std::optional<std::uint64_t> TemporaryOwner(std::string_view name, std::string_view marker) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.empty() || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  const std::string_view head = name.substr(0, name.size() - kSuffix.size());
  const std::size_t mark = head.rfind(marker);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  // PID-COUNT-STAMP: three groups of digits, none empty.
  const std::string_view stamp = head.substr(mark + marker.size());
  std::uint64_t process = 0;
  std::size_t groups = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= stamp.size(); ++i) {
    if (i == stamp.size() || stamp[i] == '-') {
      if (i == start) return std::nullopt;
      if (groups == 0) {
        if (i - start > 10) return std::nullopt;
        for (std::size_t d = start; d < i; ++d) process = process * 10 + static_cast<std::uint64_t>(stamp[d] - '0');
      }
      ++groups;
      start = i + 1;
    } else if (stamp[i] < '0' || stamp[i] > '9') {
      return std::nullopt;
    }
  }
  if (groups != 3) return std::nullopt;
  return process;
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

using shared::IsSeparator;

#ifdef _WIN32
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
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

std::pair<std::string, std::string> shared::SplitPath(const std::string& path) {
  const std::size_t start = NameStart(std::string_view(path));
  if (start == 0) return {".", path};
  return {start == 1 ? "/" : path.substr(0, start - 1), path.substr(start)};
}

std::string ParentPath(const std::string& path) {
  const std::size_t root = RootLength(path);
  std::size_t end = std::max(root, shared::NameStart(std::string_view(path)));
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

#ifndef __EMSCRIPTEN__
// A desktop's files are known by their paths; the browser's version is in
// files_web.cpp.
std::string ShownPath(const std::string& path) { return path; }
#endif

}  // namespace platform
