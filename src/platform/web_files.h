// Files the user hands to the page. A browser gives a page no paths: a file
// the user picks (or drops) is an object of the page, and a file to save is a
// handle the save picker returned, or nothing at all where the browser has no
// File System Access API (the new file is then offered as a download). Each
// one gets a path of its own here, under /picked/, so that everything above
// keeps working with paths and the file routines of files.h.
#pragma once

#include <emscripten/val.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::web {

// Waits for a promise of the page, as a blocking call would: the caller's
// stack is set aside meanwhile (Asyncify) and the page's events go on. Gives
// the promise's value, or nothing when it was rejected.
std::optional<emscripten::val> Await(const emscripten::val& promise);

// Whether a call is waiting in Await now. Input that arrives meanwhile is
// not handed on: a call that waits is a modal one, as a dialog is on the
// desktop.
bool Waiting();

// A picked file to read: `file` is the File (a Blob), `handle` the
// FileSystemFileHandle it came from, or undefined when the browser gave
// none; without one the file cannot be written in place. A file picked
// again gets the path it had.
std::string AddPickedFile(const emscripten::val& file, const emscripten::val& handle);

// A file to save under `name`: through `handle` (a FileSystemFileHandle from
// the save picker), or as a download of that name when `handle` is undefined.
std::string AddSaveTarget(const std::string& name, const emscripten::val& handle);

// Whether the browser can write a picked file in place.
bool CanWriteInPlace();

// The paths of the picked files that the page has written and that hold a
// file now, in the order they were picked.
std::vector<std::string> SavedPaths();

// Removes the files that the save picker made for a save that did not write
// them (it failed, or never began): the page leaves nothing of a failed save
// behind. Called once a user's action has been handled.
void RemoveUnwrittenTargets();

// Whether a write into the picked file at `path` arrives as a download of
// the whole file, the browser having no way to write into it.
bool Downloads(const std::string& path);

}  // namespace platform::web
