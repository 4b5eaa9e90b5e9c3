// The page's picked files, for the browser's file routines (files_web.cpp):
// the registry of the files the user handed the page, under /picked/
// (web_picked.cpp), their open handles, and how what is written to them
// reaches the page (web_writeback.cpp). Not for callers outside src/platform.
#pragma once

#include <emscripten/val.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace platform::picked {

using emscripten::val;

inline constexpr FileHandle kFirstPickedHandle = 1 << 20;
inline constexpr std::uint64_t kPickedDevice = 0x70696b;  // no device of the memory file system has it

struct Picked {
  std::string name;
  val file = val::undefined();    // the Blob to read; undefined for a new file not yet written
  val handle = val::undefined();  // FileSystemFileHandle, or undefined
  bool saved = false;             // the page has written it
  bool made = false;              // the save picker made it for the page, empty
};


// The picked files by their numbers.
std::map<int, Picked>& PickedFiles();
// "/picked/7/name.gxe" gives 7; -1 for any other path.
int PickedId(const std::string& path);
// Whether the path is /picked or the folder of a picked file, "/picked/7":
// folders that exist for code that checks a chosen path's folder (as a
// file dialog does), though the page has no file system to hold them.
bool IsPickedFolder(std::string path);
// The path of the picked file numbered `id`.
std::string PathOf(int id);
std::int64_t PickedSize(const Picked& picked);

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

std::map<FileHandle, PickedOpen>& PickedOpens();
PickedOpen* FindPicked(FileHandle handle);
FileHandle NewPickedHandle(PickedOpen open);
// Whether an open other than a staged one holds the picked file.
bool PickedHeld(int id);

std::int64_t ReadPicked(PickedOpen& open, void* buffer, std::int64_t count);
std::int64_t WritePicked(PickedOpen& open, const void* buffer, std::int64_t count);

// ---- Writing back to the page (web_writeback.cpp) ----

// Puts the writes of an open picked file into the file, through one stream
// that keeps the existing data, or offers the whole file as a download
// where the browser cannot write it; the file shows them all only once the
// stream has closed.
bool FlushInPlace(PickedOpen& open);
// Writes a whole new picked file: through its save handle (the stream's
// close puts the new file in place at once), or as a download of its name.
bool CommitNew(const PickedOpen& open);
// A new file that the save picker made for a write that did not happen is
// removed again: the page leaves nothing of a failed save behind.
void RemoveMade(int id);

}  // namespace platform::picked
