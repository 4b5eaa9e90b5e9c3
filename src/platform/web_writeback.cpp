// Writing back to the page (web_picked.h): what is written to a picked file
// reaches it through the File System Access API's writable streams, or as a
// download where the browser has none.
#include <emscripten/val.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/web_files.h"
#include "web_picked.h"

namespace platform::picked {
namespace {

val Bytes(const std::uint8_t* data, std::size_t size) {
  // A copy: the view onto the program's memory goes stale when it grows.
  return val(emscripten::typed_memory_view(size, data)).call<val>("slice");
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

}  // namespace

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

}  // namespace platform::picked
