// The file routines on Windows.
//
// Every open asks for no sharing at all (share mode 0), so while Varnick
// holds a file every other open of it, by any program and under any name,
// fails with a sharing violation. Paths arrive as UTF-8 and reach the system
// as UTF-16, made absolute and given the "\\?\" prefix, so that names longer
// than MAX_PATH work and no name is reinterpreted on the way.
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/utf8.h"

#include "files_shared.h"

namespace platform {
namespace {

HANDLE AsHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The errno values callers look at, from the system's own error.
void SetErrnoFrom(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
      errno = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_CANT_RESOLVE_FILENAME:
      errno = ELOOP;
      break;
    default:
      errno = EIO;
      break;
  }
}

// A path in UTF-16: strictly, so that no malformed name reaches the
// system as another, valid one (empty when it is not UTF-8).
std::wstring PathWide(const std::string& utf8) { return Utf8ToWide(utf8, BadUtf8::Refuse); }

bool StartsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// The path as the system reads it for an open: absolute, "/" as "\", "."
// and ".." gone (GetFullPathNameW). Empty when the system cannot.
std::wstring FullPath(const std::wstring& wide) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return {};
    if (size < full.size()) {
      full.resize(size);
      return full;
    }
    full.resize(size);  // the size needed, terminating zero included
  }
}

// The form of path the system calls get: absolute, with "\\?\" (or
// "\\?\UNC\") in front, which lifts the MAX_PATH limit and turns off the
// system's own rewriting of the name. GetFullPathNameW does that rewriting
// first, as any other program's open would: "/" becomes "\", "." and ".."
// go, and a device name such as NUL or CON becomes "\\.\NUL". Empty when the
// path is not valid UTF-8 or empty.
std::wstring SystemPath(const std::string& utf8) {
  const std::wstring wide = PathWide(utf8);
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos) return {};
  if (StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
  const std::wstring full = FullPath(wide);
  if (full.empty()) return {};
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Refuses everything but a regular file on a disk: a folder (which
// CreateFileW only opens when asked to), a device (NUL, CON, a serial port)
// or a pipe, whose reads could block or never end. Gives the file's length
// through `length` where asked.
bool IsDiskFile(HANDLE h, std::int64_t* length = nullptr) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (length) *length = static_cast<std::int64_t>(size);
  return true;
}

// Opens path sharing it as `share` says (0: with no other open). Gives the
// handle, or INVALID_HANDLE_VALUE with errno set.
HANDLE OpenSharing(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  if (path.empty()) {
    errno = ENOENT;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) SetErrnoFrom(::GetLastError());
  return h;
}

HANDLE OpenExclusive(const std::wstring& path, DWORD access, DWORD disposition) {
  return OpenSharing(path, access, 0, disposition);
}

// Removes the file behind a handle that has DELETE access, by the handle
// itself: whatever else comes to carry the name meanwhile is never touched.
void DeleteAndClose(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  ::CloseHandle(h);
}

// The read-only attribute refuses every open to write. Windows itself does
// so; the check here keeps it so where the file system underneath lets an
// administrator through (Wine run as root).
bool ReadOnlyAttribute(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

FileHandle OpenExisting(const std::string& path, DWORD access) {
  const HANDLE h = OpenExclusive(SystemPath(path), access, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
  if (!IsDiskFile(h) || ((access & GENERIC_WRITE) && ReadOnlyAttribute(h))) {
    ::CloseHandle(h);
    errno = EACCES;
    return kInvalidHandle;
  }
  return FromHandle(h);
}

// A handle that only looks at a file's metadata: no read or write access,
// so it is never refused for another open's hold, nor does it hold anything.
HANDLE OpenForMetadata(const std::wstring& path, bool followLinks) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

std::optional<FileId> IdOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileId> IdOfPath(const std::string& path, bool followLinks) {
  const HANDLE h = OpenForMetadata(SystemPath(path), followLinks);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = IdOfHandle(h);
  ::CloseHandle(h);
  return identity;
}

// The largest piece one ReadFile or WriteFile call moves.
constexpr std::int64_t kMaxCall = 1 << 30;

}  // namespace

FileHandle OpenRead(const std::string& path) {
  return shared::ReportOpenRead(path, OpenExisting(path, GENERIC_READ));
}

// Shares the file with other readers only: an open that may write, or that
// shares nothing (every other open here), and this one refuse each other.
FileHandle OpenReadShared(const std::string& path, std::int64_t& length) {
  const HANDLE h = OpenSharing(SystemPath(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
  if (!IsDiskFile(h, &length)) {
    ::CloseHandle(h);
    errno = EACCES;
    return kInvalidHandle;
  }
  return shared::ReportOpenRead(path, FromHandle(h));
}

FileHandle OpenReadWrite(const std::string& path) { return OpenExisting(path, GENERIC_READ | GENERIC_WRITE); }

// CREATE_NEW fails for any name that is taken, so the file is ours from the
// start; DELETE access lets a failed create take it away again by handle.
FileHandle CreateNew(const std::string& path) {
  const HANDLE h = OpenExclusive(SystemPath(path), GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW);
  if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
  if (!IsDiskFile(h)) {
    // A device answers CREATE_NEW without a file being made: leave it be.
    // Anything else made here goes again.
    if (::GetFileType(h) == FILE_TYPE_DISK) {
      DeleteAndClose(h);
    } else {
      ::CloseHandle(h);
    }
    errno = EACCES;
    return kInvalidHandle;
  }
  return FromHandle(h);
}

bool shared::Truncate(FileHandle handle) {
  LARGE_INTEGER zero{};
  if (::SetFilePointerEx(AsHandle(handle), zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(AsHandle(handle))) return true;
  SetErrnoFrom(::GetLastError());
  return false;
}

// Windows interrupts no call: each moves bytes or fails.
std::int64_t shared::ReadCall(FileHandle handle, void* buffer, std::int64_t count) {
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(std::min(count, kMaxCall)), &got, nullptr)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : kCallFailed;
  }
  return got;
}

std::int64_t shared::WriteCall(FileHandle handle, const void* buffer, std::int64_t count) {
  DWORD put = 0;
  if (!::WriteFile(AsHandle(handle), buffer, static_cast<DWORD>(std::min(count, kMaxCall)), &put, nullptr)) {
    return kCallFailed;
  }
  return put;
}

// Through a bounded buffer: the system's own copy calls work on names, not on
// the open handles whose positions and exclusive holds this copy relies on.
std::int64_t CopyBytes(FileHandle source, FileHandle target, std::int64_t count) {
  if (source == kInvalidHandle || target == kInvalidHandle || count < 0) return -1;
  return shared::CopyThroughBuffer(source, target, count, 0);
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) {
  if (handle == kInvalidHandle) return -1;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(AsHandle(handle), distance, &position, origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_END)) {
    return -1;
  }
  return position.QuadPart;
}

void Close(FileHandle handle) {
  if (handle != kInvalidHandle) ::CloseHandle(AsHandle(handle));
}

bool FileExists(const std::string& path) { return KindOf(path) == PathKind::File; }

bool Remove(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  return !wide.empty() && ::DeleteFileW(wide.c_str());
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = PathWide(path);
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos) return {};
  return WideToUtf8(FullPath(wide));
}

PathKind KindOf(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return PathKind::Missing;
  const HANDLE h = OpenForMetadata(wide, true);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
      const HANDLE link = OpenForMetadata(wide, false);
      if (link == INVALID_HANDLE_VALUE) return PathKind::Missing;
      ::CloseHandle(link);
      return PathKind::BrokenLink;
    }
    // The errors that say why a look-up failed; any other (a device that
    // cannot be opened so, as CON without a console) is no usable file.
    switch (error) {
      case ERROR_ACCESS_DENIED:
      case ERROR_FILENAME_EXCED_RANGE:
      case ERROR_CANT_RESOLVE_FILENAME:
      case ERROR_IO_DEVICE:
      case ERROR_CRC:
      case ERROR_READ_FAULT:
        SetErrnoFrom(error);
        return PathKind::Unreachable;
      default:
        return PathKind::Other;
    }
  }
  PathKind kind = PathKind::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info)) {
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
  }
  ::CloseHandle(h);
  return kind;
}

// An open that shares everything: it is refused only for what the file's
// attributes and permissions say, never for another open's hold.
bool MayOpen(const std::string& path, bool write) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return false;
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | (write ? GENERIC_WRITE : 0),
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    const bool readOnly = write && ReadOnlyAttribute(h);
    ::CloseHandle(h);
    return !readOnly;
  }
  // Held elsewhere without sharing: the open itself would be allowed, as
  // far as the attributes say.
  if (::GetLastError() != ERROR_SHARING_VIOLATION) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(write && (attributes & FILE_ATTRIBUTE_READONLY));
}

// The read-only attribute of a folder does not stop files being made in it,
// so only the folder's permissions can, and they are best asked by trying.
bool MayCreateIn(const std::string& folder) {
  const std::wstring wide = SystemPath(folder);
  if (wide.empty()) return false;
  const HANDLE h = ::CreateFileW(wide.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::optional<FileId> IdOf(FileHandle handle) {
  if (handle == kInvalidHandle) return std::nullopt;
  return IdOfHandle(AsHandle(handle));
}

std::optional<FileId> IdAt(const std::string& path) { return IdOfPath(path, false); }

bool NameTaken(const std::string& path) {
  // The attributes of the name itself: a symbolic link counts even when it
  // leads nowhere.
  const std::wstring wide = SystemPath(path);
  return !wide.empty() && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The name is opened for deletion and checked through that same handle, so
// no other file can take the name between the check and the removal.
bool RemoveIfSame(const std::string& path, const FileId& id) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return false;
  const HANDLE h = ::CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool removed = false;
  if (IdOfHandle(h) == id) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    removed = ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  }
  ::CloseHandle(h);
  return removed;
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto first = IdOfPath(a, true);
  const auto second = IdOfPath(b, true);
  return first && second && *first == *second;
}

bool shared::Flush(FileHandle handle) { return ::FlushFileBuffers(AsHandle(handle)); }

// Windows has no file-size limit for a process, and its files have all their
// blocks unless made sparse on purpose, which Varnick never does.
bool shared::Allocate(FileHandle, std::int64_t, std::int64_t) { return true; }

bool shared::MayCreate(const std::string&) { return true; }

// Windows sets no file-size limit on a process, so no signal can end one
// part-way through a write: nothing to turn off.
void TreatFileSizeLimitAsWriteError() {}

namespace {

// The folder part of a system path ("\\?\C:\a\b.gxe" gives "\\?\C:\a\").
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, shared::NameStart(std::wstring_view(path))); }

// What sets our temporaries apart here: ".NAME.PID-COUNT-TICKS.tmp".
constexpr std::string_view kTemporaryMarker = ".";

// A name in folder that no file has: the process, a counter and the clock
// keep two writers apart, CREATE_NEW keeps out anything already there.
HANDLE CreateTemporaryIn(const std::wstring& folder, const std::wstring& name, std::wstring& temporary) {
  const std::string utf8Name = WideToUtf8(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + PathWide(shared::TemporaryName(utf8Name, kTemporaryMarker, ::GetCurrentProcessId(),
                                                     ::GetTickCount64()));
    const HANDLE h = ::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr,
                                   CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  temporary.clear();
  return INVALID_HANDLE_VALUE;
}

// Whether the process with this id has ended (or never was). A process that
// cannot be looked at for want of rights is taken as running.
bool ProcessEnded(DWORD id) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Removes from the folder the temporaries that staged writes of processes no
// longer running left behind (killed before the move). Only names of exactly
// our form (".NAME.PID-COUNT-TICKS.tmp") are looked at, only files are
// removed, and a process that still runs keeps its own.
void RemoveOrphanedTemporaries(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + L".*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::wstring name = entry.cFileName;
    const std::optional<std::uint64_t> owner = shared::TemporaryOwner(WideToUtf8(name), kTemporaryMarker);
    if (!owner || *owner > 0xFFFFFFFFull) continue;
    const auto id = static_cast<DWORD>(*owner);
    if (id == ::GetCurrentProcessId() || !ProcessEnded(id)) continue;
    ::DeleteFileW((folder + name).c_str());
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

// Gives the new file the attributes (hidden, system, archive, not indexed)
// and the access control list of the one it replaces, as the old file would
// have kept them had it been written in place. False, with errno, when the
// list could be read but not given.
bool CopyAttributes(HANDLE from, HANDLE to) {
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(from, FileBasicInfo, &basic, sizeof basic)) {
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO wanted{};  // zero times: left as they are
    wanted.FileAttributes = (basic.FileAttributes & kKept) ? (basic.FileAttributes & kKept) : FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(to, FileBasicInfo, &wanted, sizeof wanted)) {
      SetErrnoFrom(::GetLastError());
      return false;
    }
  }
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return true;  // a file system without access lists
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  const DWORD which = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                                  : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD result = ::SetSecurityInfo(to, SE_FILE_OBJECT, which, nullptr, nullptr, list, nullptr);
  ::LocalFree(descriptor);
  if (result != ERROR_SUCCESS) {
    SetErrnoFrom(result);
    return false;
  }
  return true;
}

// The final path of an open file, links resolved, as a "\\?\" path.
std::wstring FinalPathOf(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size + 1);
  }
}

}  // namespace

struct StagedFile::State {
  std::wstring target;     // where the file goes (for Replace: the file a link leads to)
  std::wstring temporary;  // the temporary's name, while it has one
  bool replace = false;    // an existing file is replaced
  HANDLE handle = INVALID_HANDLE_VALUE;  // the temporary, open
  HANDLE held = INVALID_HANDLE_VALUE;    // the existing target, held until the move
};

StagedFile::StagedFile(const std::string& path, PlaceMode mode) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.target = SystemPath(path);
  if (s.target.empty() || s.target.back() == L'\\' || StartsWith(s.target, L"\\\\.\\")) return;
  if (mode == PlaceMode::Replace) {
    // Held from here to the move: a file that another program holds, that
    // may not be written, or that is no regular file is refused before any
    // byte is written, and nobody else opens it meanwhile. Where nothing is
    // at the name, the file is made new.
    const FileHandle held = OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (held == kInvalidHandle) {
      if (errno != ENOENT || KindOf(path) != PathKind::Missing) return;
    } else {
      s.held = AsHandle(held);
      s.replace = true;
      const std::wstring final = FinalPathOf(s.held);
      if (!final.empty()) s.target = final;
    }
  }
  const std::wstring folder = FolderOf(s.target);
  RemoveOrphanedTemporaries(folder);
  s.handle = CreateTemporaryIn(folder, s.target.substr(folder.size()), s.temporary);
  if (s.handle != INVALID_HANDLE_VALUE && s.held != INVALID_HANDLE_VALUE && !CopyAttributes(s.held, s.handle)) {
    const int error = errno;
    DeleteAndClose(s.handle);
    s.handle = INVALID_HANDLE_VALUE;
    errno = error;
  }
  if (s.handle == INVALID_HANDLE_VALUE && s.held != INVALID_HANDLE_VALUE) {
    ::CloseHandle(s.held);
    s.held = INVALID_HANDLE_VALUE;
  }
}

// By the handle, so that only the temporary made here can go.
StagedFile::~StagedFile() {
  if (state_->handle != INVALID_HANDLE_VALUE) DeleteAndClose(state_->handle);
  if (state_->held != INVALID_HANDLE_VALUE) ::CloseHandle(state_->held);
}

bool StagedFile::valid() const { return state_->handle != INVALID_HANDLE_VALUE; }

FileHandle StagedFile::handle() const {
  return state_->handle == INVALID_HANDLE_VALUE ? kInvalidHandle : FromHandle(state_->handle);
}

FileHandle StagedFile::existing() const {
  return state_->held == INVALID_HANDLE_VALUE ? kInvalidHandle : FromHandle(state_->held);
}

bool StagedFile::Commit() {
  State& s = *state_;
  if (s.handle == INVALID_HANDLE_VALUE || !Sync(FromHandle(s.handle))) return false;
  // The move needs both files closed: neither may be open without sharing
  // while it is renamed or replaced. A program that opens either in between
  // makes the move fail, and the name keeps what it had. MOVEFILE_WRITE_THROUGH
  // returns only once the move is on the disk, the folder's sync here.
  ::CloseHandle(s.handle);
  s.handle = INVALID_HANDLE_VALUE;
  if (s.held != INVALID_HANDLE_VALUE) {
    ::CloseHandle(s.held);
    s.held = INVALID_HANDLE_VALUE;
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (s.replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const bool moved = ::MoveFileExW(s.temporary.c_str(), s.target.c_str(), flags);
  if (!moved) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(s.temporary.c_str());
    SetErrnoFrom(error);
  }
  s.temporary.clear();
  return moved;
}

}  // namespace platform
