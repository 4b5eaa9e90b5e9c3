// The page's picked files (web_picked.h): the registry of what the user
// handed the page, each under a path of its own in /picked/, and the reads
// and writes of their open handles.
#include "web_picked.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/web_files.h"

namespace platform {
namespace picked {

std::map<int, Picked>& PickedFiles() {
  static std::map<int, Picked> files;
  return files;
}

namespace {

constexpr std::string_view kPickedRoot = "/picked/";

// The number of a picked file whose folder is path[kPickedRoot.size(), end),
// or -1 when that is not the folder of one.
int FolderId(const std::string& path, std::size_t end) {
  if (end == kPickedRoot.size()) return -1;
  int id = 0;
  for (std::size_t k = kPickedRoot.size(); k < end; ++k) {
    if (path[k] < '0' || path[k] > '9' || id > 100000000) return -1;
    id = id * 10 + (path[k] - '0');
  }
  return PickedFiles().contains(id) ? id : -1;
}

}  // namespace

// "/picked/7/name.gxe" gives 7; -1 for any other path.
int PickedId(const std::string& path) {
  if (!path.starts_with(kPickedRoot)) return -1;
  const std::size_t slash = path.find('/', kPickedRoot.size());
  if (slash == std::string::npos) return -1;
  const int id = FolderId(path, slash);
  if (id < 0 || path.substr(slash + 1) != PickedFiles().at(id).name) return -1;
  return id;
}

bool IsPickedFolder(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  if (path == kPickedRoot.substr(0, kPickedRoot.size() - 1)) return true;
  return path.starts_with(kPickedRoot) && path.find('/', kPickedRoot.size()) == std::string::npos &&
         FolderId(path, path.size()) >= 0;
}

std::int64_t PickedSize(const Picked& picked) {
  return picked.file.isUndefined() ? 0 : static_cast<std::int64_t>(picked.file["size"].as<double>());
}

std::string PathOf(int id) { return "/picked/" + std::to_string(id) + "/" + PickedFiles().at(id).name; }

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

}  // namespace picked

// ---- web_files.h ----------------------------------------------------------------

using namespace picked;

namespace web {
namespace {

std::string AddPicked(std::string name, const val& file, const val& handle, bool made) {
  static int next = 1;
  const int id = next++;
  // A name is one path component: a slash in it would make another path.
  std::replace(name.begin(), name.end(), '/', '_');
  if (name.empty() || name == "." || name == "..") name = "file";
  PickedFiles()[id] = Picked{name, file, handle, false, made};
  return PathOf(id);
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
}  // namespace platform
