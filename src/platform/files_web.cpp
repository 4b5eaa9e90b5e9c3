// The file routines in the browser.
//
// Two kinds of file share the program's path space. Files the user picked
// or saves to live under /picked/ (web_files.h): they are objects of the
// page, read a slice at a time (Blob.slice), so that a header and a frame are
// all that is ever read of a file however large, and written through the
// File System Access API where the browser has it. Every other path is a
// file of the program's own memory file system, which only the tests use.
//
// A page is one process with no other program beside it, so holding a file
// exclusively means no other open of it in this program.
#include <emscripten.h>
#include <emscripten/val.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "files_shared.h"
#include "platform/files.h"
#include "platform/web_files.h"

using emscripten::val;

namespace platform {
namespace {

// ---- Waiting for the page -------------------------------------------------

int waitingCalls = 0;

// Turns a promise into one that always settles with {ok, value}, so that a
// rejection reaches the C++ caller as a value rather than a JavaScript
// exception, which no C++ handler could catch.
EM_JS(void, varnick_install_settle, (), {
  if (!globalThis.varnickSettle) {
    globalThis.varnickSettle = function(promise) {
      return Promise.resolve(promise).then(function(value) { return {ok: true, value: value}; },
                                           function(error) { return {ok: false, error: String(error)}; });
    };
  }
});

// ---- Picked files -----------------------------------------------------------

constexpr FileHandle kFirstPickedHandle = 1 << 20;
constexpr std::uint64_t kPickedDevice = 0x70696b;  // no device of the memory file system has it

struct Picked {
  std::string name;
  val file = val::undefined();    // the Blob to read; undefined for a new file not yet written
  val handle = val::undefined();  // FileSystemFileHandle, or undefined
  bool saved = false;             // the page has written it
  bool made = false;              // the save picker made it for the page, empty
};

std::map<int, Picked>& PickedFiles() {
  static std::map<int, Picked> files;
  return files;
}

// "/picked/7/name.gxe" gives 7; -1 for any other path.
int PickedId(const std::string& path) {
  static const std::string prefix = "/picked/";
  if (!path.starts_with(prefix)) return -1;
  const std::size_t slash = path.find('/', prefix.size());
  if (slash == std::string::npos || slash == prefix.size()) return -1;
  int id = 0;
  for (std::size_t k = prefix.size(); k < slash; ++k) {
    if (path[k] < '0' || path[k] > '9' || id > 100000000) return -1;
    id = id * 10 + (path[k] - '0');
  }
  const auto found = PickedFiles().find(id);
  if (found == PickedFiles().end() || path.substr(slash + 1) != found->second.name) return -1;
  return id;
}

std::int64_t PickedSize(const Picked& picked) {
  return picked.file.isUndefined() ? 0 : static_cast<std::int64_t>(picked.file["size"].as<double>());
}

// A part of a new file: bytes of its own, or a slice of a picked file,
// which the browser copies without passing it through this program.
struct Part {
  std::vector<std::uint8_t> bytes;
  int source = -1;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t size() const { return source >= 0 ? length : static_cast<std::int64_t>(bytes.size()); }
};

// An open picked file. Writes to a file opened in place are kept until the
// sync (or the close), which puts them all through one writable stream: the
// file changes as a whole when the stream closes.
struct PickedOpen {
  int id = -1;
  bool writable = false;
  bool staged = false;  // the new content of a StagedFile
  std::int64_t position = 0;
  std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> writes;  // in place
  std::vector<Part> parts;                                                 // staged
  std::int64_t StagedSize() const {
    std::int64_t size = 0;
    for (const Part& part : parts) size += part.size();
    return size;
  }
};

std::map<FileHandle, PickedOpen>& PickedOpens() {
  static std::map<FileHandle, PickedOpen> opens;
  return opens;
}

PickedOpen* FindPicked(FileHandle handle) {
  const auto found = PickedOpens().find(handle);
  return found == PickedOpens().end() ? nullptr : &found->second;
}

FileHandle NewPickedHandle(PickedOpen open) {
  static FileHandle next = kFirstPickedHandle;
  const FileHandle handle = next++;
  PickedOpens().emplace(handle, std::move(open));
  return handle;
}

bool PickedHeld(int id) {
  return std::any_of(PickedOpens().begin(), PickedOpens().end(),
                     [id](const auto& entry) { return entry.second.id == id && !entry.second.staged; });
}

val Bytes(const std::uint8_t* data, std::size_t size) {
  // A copy: the view onto the program's memory goes stale when it grows.
  return val(emscripten::typed_memory_view(size, data)).call<val>("slice");
}

bool Download(const std::string& name, const val& blob);

// Where the browser cannot write the picked file in place (no File System
// Access API), the whole file with the writes made is offered as a download
// of the same name (the file dialog asked the user about it when the file
// was chosen).
bool OfferInstead(PickedOpen& open) {
  Picked& picked = PickedFiles().at(open.id);
  // The file as it is, with each write laid over it in order: slices of
  // the picked file between the written bytes.
  const auto& writes = open.writes;
  std::int64_t size = PickedSize(picked);
  for (const auto& [position, bytes] : writes) size = std::max(size, position + static_cast<std::int64_t>(bytes.size()));
  val parts = val::array();
  std::int64_t at = 0;
  std::vector<std::uint8_t> merged;
  // Later writes win over earlier ones: lay them into one map of ranges.
  std::map<std::int64_t, std::uint8_t> written;
  for (const auto& [position, bytes] : writes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) written[position + static_cast<std::int64_t>(k)] = bytes[k];
  }
  for (auto it = written.begin(); it != written.end();) {
    if (it->first > at) {
      parts.call<void>("push", picked.file.call<val>("slice", static_cast<double>(at), static_cast<double>(it->first)));
    }
    merged.clear();
    std::int64_t next = it->first;
    while (it != written.end() && it->first == next) {
      merged.push_back(it->second);
      ++it;
      ++next;
    }
    parts.call<void>("push", Bytes(merged.data(), merged.size()));
    at = next;
  }
  if (at < size) parts.call<void>("push", picked.file.call<val>("slice", static_cast<double>(at), static_cast<double>(size)));
  const val blob = val::global("Blob").new_(parts);
  if (!Download(picked.name, blob)) return false;
  val contents = val::array();
  contents.call<void>("push", blob);
  picked.file = val::global("File").new_(contents, picked.name);
  picked.saved = true;
  open.writes.clear();
  return true;
}

// Puts the writes of an open picked file into the file, through one stream
// that keeps the existing data; the file shows them all only once the
// stream has closed.
bool FlushInPlace(PickedOpen& open) {
  if (open.writes.empty()) return true;
  Picked& picked = PickedFiles().at(open.id);
  if (picked.handle.isUndefined()) return OfferInstead(open);
  val options = val::object();
  options.set("keepExistingData", true);
  const auto stream = web::Await(picked.handle.call<val>("createWritable", options));
  if (!stream) return false;
  for (const auto& [position, bytes] : open.writes) {
    val command = val::object();
    command.set("type", std::string("write"));
    command.set("position", static_cast<double>(position));
    command.set("data", Bytes(bytes.data(), bytes.size()));
    if (!web::Await(stream->call<val>("write", command))) {
      web::Await(stream->call<val>("abort"));
      return false;
    }
  }
  if (!web::Await(stream->call<val>("close"))) return false;
  open.writes.clear();
  picked.saved = true;
  // Later reads see the file as it is now.
  if (const auto file = web::Await(picked.handle.call<val>("getFile"))) picked.file = *file;
  return true;
}

// Writes a whole new picked file: through its save handle (the stream's
// close puts the new file in place at once), or as a download of its name.
bool CommitNew(const PickedOpen& open) {
  Picked& target = PickedFiles().at(open.id);
  val parts = val::array();
  for (const Part& part : open.parts) {
    if (part.source >= 0) {
      const Picked& source = PickedFiles().at(part.source);
      parts.call<void>("push", source.file.call<val>("slice", static_cast<double>(part.offset),
                                                     static_cast<double>(part.offset + part.length)));
    } else {
      parts.call<void>("push", Bytes(part.bytes.data(), part.bytes.size()));
    }
  }
  val blob = val::global("Blob").new_(parts);
  if (blob["size"].as<double>() != static_cast<double>(open.StagedSize())) return false;
  if (target.handle.isUndefined()) {
    if (!Download(target.name, blob)) return false;
    target.file = blob;
    target.saved = true;
    return true;
  }
  const auto stream = web::Await(target.handle.call<val>("createWritable"));
  if (!stream) return false;
  if (!web::Await(stream->call<val>("write", blob))) {
    web::Await(stream->call<val>("abort"));
    return false;
  }
  if (!web::Await(stream->call<val>("close"))) return false;
  if (const auto file = web::Await(target.handle.call<val>("getFile"))) target.file = *file;
  target.saved = true;
  target.made = false;
  return true;
}

// A new file that the save picker made for a write that did not happen is
// removed again: the page leaves nothing of a failed save behind.
void RemoveMade(int id) {
  Picked& target = PickedFiles().at(id);
  if (!target.made || target.handle.isUndefined()) return;
  if (!target.handle["remove"].isUndefined()) web::Await(target.handle.call<val>("remove"));
  target.made = false;
}

// Hands the browser `blob` as a download named `name`.
bool Download(const std::string& name, const val& blob) {
  val document = val::global("document");
  val url = val::global("URL").call<val>("createObjectURL", blob);
  val link = document.call<val>("createElement", std::string("a"));
  link.set("href", url);
  link.set("download", name);
  link.set("hidden", true);
  document["body"].call<void>("appendChild", link);
  link.call<void>("click");
  link.call<void>("remove");
  // The download reads the object URL after this returns.
  val::global("setTimeout")(val::global("URL")["revokeObjectURL"].call<val>("bind", val::global("URL"), url), 60000);
  return true;
}

std::int64_t ReadPicked(PickedOpen& open, void* buffer, std::int64_t count) {
  if (open.staged) return -1;
  const Picked& picked = PickedFiles().at(open.id);
  const std::int64_t size = PickedSize(picked);
  const std::int64_t end = std::min(size, open.position + count);
  if (end <= open.position) return 0;
  const auto data = web::Await(
      picked.file.call<val>("slice", static_cast<double>(open.position), static_cast<double>(end)).call<val>("arrayBuffer"));
  if (!data) {
    errno = EIO;
    return -1;
  }
  const auto length = static_cast<std::int64_t>((*data)["byteLength"].as<double>());
  if (length != end - open.position) {
    errno = EIO;
    return -1;
  }
  val(emscripten::typed_memory_view(static_cast<std::size_t>(length), static_cast<std::uint8_t*>(buffer)))
      .call<void>("set", val::global("Uint8Array").new_(*data));
  open.position = end;
  return length;
}

std::int64_t WritePicked(PickedOpen& open, const void* buffer, std::int64_t count) {
  if (!open.writable) {
    errno = EBADF;
    return -1;
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  if (open.staged) {
    // A new file is written from start to end.
    if (open.position != open.StagedSize()) {
      errno = ESPIPE;
      return -1;
    }
    if (open.parts.empty() || open.parts.back().source >= 0) open.parts.emplace_back();
    open.parts.back().bytes.insert(open.parts.back().bytes.end(), in, in + count);
  } else {
    open.writes.emplace_back(open.position, std::vector<std::uint8_t>(in, in + count));
  }
  open.position += count;
  return count;
}

// ---- Files of the memory file system ------------------------------------------

// The files open now, by id, and the id of each descriptor.
std::map<int, FileId>& MemoryOpens() {
  static std::map<int, FileId> opens;
  return opens;
}

FileId IdFromStat(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
  const FileId id = IdFromStat(st);
  for (const auto& [other, otherId] : MemoryOpens()) {
    if (otherId == id) {
      errno = EWOULDBLOCK;
      return false;
    }
  }
  MemoryOpens()[fd] = id;
  return true;
}

FileHandle OpenHeld(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return kInvalidHandle;
  if (!Hold(fd)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return kInvalidHandle;
  }
  return fd;
}

SyncObserver& Observer() {
  static SyncObserver observer;
  return observer;
}

bool Observed(FileHandle handle) {
  if (Observer() && !Observer()(handle)) {
    errno = EIO;
    return false;
  }
  return true;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// ---- web_files.h ----------------------------------------------------------------

namespace web {

std::optional<val> Await(const val& promise) {
  varnick_install_settle();
  ++waitingCalls;
  const val settled = val::global("varnickSettle")(promise).await();
  --waitingCalls;
  if (!settled["ok"].as<bool>()) return std::nullopt;
  return settled["value"];
}

bool Waiting() { return waitingCalls > 0; }

namespace {

std::string PathOf(int id) { return "/picked/" + std::to_string(id) + "/" + PickedFiles().at(id).name; }

std::string AddPicked(std::string name, const val& file, const val& handle, bool made) {
  static int next = 1;
  const int id = next++;
  // A name is one path component: a slash in it would make another path.
  std::replace(name.begin(), name.end(), '/', '_');
  if (name.empty() || name == "." || name == "..") name = "file";
  PickedFiles()[id] = Picked{name, file, handle, false, made};
  // The folder of the name exists, so that code that checks a chosen path's
  // folder on the file system (as a file dialog does) finds it.
  const std::string folder = "/picked/" + std::to_string(id);
  ::mkdir("/picked", 0755);
  ::mkdir(folder.c_str(), 0755);
  return folder + "/" + name;
}

// Whether a file picked now is one picked before: the same entry of the
// file system where the browser gives handles; without them, a file of the
// same name, length and time of change.
bool SameEntry(const Picked& known, const val& file, const val& handle) {
  if (known.file.isUndefined()) return false;
  if (!handle.isUndefined() && !known.handle.isUndefined()) {
    const auto same = Await(known.handle.call<val>("isSameEntry", handle));
    return same && same->as<bool>();
  }
  if (!handle.isUndefined() || !known.handle.isUndefined()) return false;
  return known.name == file["name"].as<std::string>() && known.file["size"].strictlyEquals(file["size"]) &&
         known.file["lastModified"].strictlyEquals(file["lastModified"]);
}

}  // namespace

std::string AddPickedFile(const val& file, const val& handle) {
  // A file picked again keeps its path, so that the page knows it as one.
  for (auto& [id, known] : PickedFiles()) {
    if (SameEntry(known, file, handle)) {
      known.file = file;
      return PathOf(id);
    }
  }
  return AddPicked(file["name"].as<std::string>(), file, handle, false);
}

std::string AddSaveTarget(const std::string& name, const val& handle) {
  // The save picker has made the file by the time it answers: empty when
  // it is new (or was emptied), and then removed again if the save fails.
  bool made = false;
  if (!handle.isUndefined()) {
    const auto file = Await(handle.call<val>("getFile"));
    made = file && (*file)["size"].as<double>() == 0;
  }
  return AddPicked(name, val::undefined(), handle, made);
}

bool CanWriteInPlace() { return !val::global("window")["showSaveFilePicker"].isUndefined(); }

std::vector<std::string> SavedPaths() {
  std::vector<std::string> paths;
  for (const auto& [id, picked] : PickedFiles()) {
    if (picked.saved && !picked.file.isUndefined()) paths.push_back(PathOf(id));
  }
  return paths;
}

void RemoveUnwrittenTargets() {
  for (auto& [id, picked] : PickedFiles()) {
    if (picked.made && picked.file.isUndefined() && !PickedHeld(id)) RemoveMade(id);
  }
}

bool Downloads(const std::string& path) {
  const int id = PickedId(path);
  return id >= 0 && PickedFiles().at(id).handle.isUndefined();
}

}  // namespace web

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
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return kInvalidHandle;
  if (!Hold(fd)) {
    ::close(fd);
    ::unlink(path.c_str());
    return kInvalidHandle;
  }
  return fd;
}

FileHandle Create(const std::string& path, bool* createdNew) {
  if (PickedId(path) >= 0) {
    // Only a StagedFile writes a picked file whole.
    errno = EROFS;
    return kInvalidHandle;
  }
  FileHandle fd = CreateNew(path);
  const bool isNew = fd != kInvalidHandle;
  if (!isNew) {
    if (errno != EEXIST) return kInvalidHandle;
    fd = OpenHeld(path, O_RDWR);
    if (fd == kInvalidHandle) return kInvalidHandle;
    if (::ftruncate(fd, 0) != 0) {
      Close(fd);
      return kInvalidHandle;
    }
  }
  if (createdNew) *createdNew = isNew;
  return fd;
}

std::int64_t Read(FileHandle handle, void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  if (PickedOpen* open = FindPicked(handle)) return ReadPicked(*open, buffer, count);
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, out + done, static_cast<size_t>(count - done));
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t Write(FileHandle handle, const void* buffer, std::int64_t count) {
  if (handle == kInvalidHandle || count < 0) return -1;
  if (PickedOpen* open = FindPicked(handle)) return WritePicked(*open, buffer, count);
  const auto* in = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, in + done, static_cast<size_t>(count - done));
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += n;
  }
  return done;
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
  const off_t pos = ::lseek(handle, static_cast<off_t>(offset), origin == SeekOrigin::Begin ? SEEK_SET : SEEK_END);
  return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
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

bool Sync(FileHandle handle) {
  if (handle == kInvalidHandle) return false;
  if (!Observed(handle)) return false;
  if (PickedOpen* open = FindPicked(handle)) return open->staged || FlushInPlace(*open);
  return ::fsync(handle) == 0;
}

void SetSyncObserver(SyncObserver observer) { Observer() = std::move(observer); }

bool Reserve(FileHandle handle, std::int64_t offset, std::int64_t count) {
  if (handle == kInvalidHandle || offset < 0 || count < 0) {
    errno = EINVAL;
    return false;
  }
  return true;
}

// There is no file-size limit signal in the browser.
void TreatFileSizeLimitAsWriteError() {}

std::optional<FileId> IdOf(FileHandle handle) {
  if (handle == kInvalidHandle) return std::nullopt;
  if (const PickedOpen* open = FindPicked(handle)) {
    return FileId{kPickedDevice, static_cast<std::uint64_t>(open->id)};
  }
  struct stat st {};
  if (::fstat(handle, &st) != 0) return std::nullopt;
  return IdFromStat(st);
}

std::optional<FileId> IdAt(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return FileId{kPickedDevice, static_cast<std::uint64_t>(id)};
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return IdFromStat(st);
}

bool NameTaken(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) return !PickedFiles().at(id).file.isUndefined();
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool RemoveIfSame(const std::string& path, const FileId& id) {
  if (PickedId(path) >= 0) return false;
  const std::optional<FileId> now = IdAt(path);
  return now && *now == id && ::unlink(path.c_str()) == 0;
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
  static std::atomic<unsigned> counter{0};
  const auto [folder, name] = SplitPath(path);
  for (int attempt = 0; attempt < 16 && s.handle == kInvalidHandle; ++attempt) {
    s.tempPath = folder + "/." + name + ".varnick-" + std::to_string(counter++) + ".tmp";
    s.handle = CreateNew(s.tempPath);
    if (s.handle == kInvalidHandle && errno != EEXIST) break;
  }
  if (s.handle == kInvalidHandle) s.tempPath.clear();
}

StagedFile::~StagedFile() = default;

bool StagedFile::valid() const { return state_->handle != kInvalidHandle; }

FileHandle StagedFile::handle() const { return state_->handle; }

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
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Remove(const std::string& path) { return PickedId(path) < 0 && ::unlink(path.c_str()) == 0; }

PathKind KindOf(const std::string& path) {
  if (const int id = PickedId(path); id >= 0) {
    return PickedFiles().at(id).file.isUndefined() ? PathKind::Missing : PathKind::File;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool MayOpen(const std::string& path, bool write) {
  // A picked file without a handle is written as a download instead.
  if (const int id = PickedId(path); id >= 0) return !PickedFiles().at(id).file.isUndefined();
  return ::access(path.c_str(), write ? (R_OK | W_OK) : R_OK) == 0;
}

bool MayCreateIn(const std::string& folder) {
  return folder.starts_with("/picked/") || ::access(folder.c_str(), W_OK | X_OK) == 0;
}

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
