// The operations that move bytes between GXE files and a header image.
//
// Each opens, uses and closes its files within the call, and reports its
// outcome as a value; none of them throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gxe/header.h"
#include "platform/files.h"

namespace gxe {

// The three texts to store, as ANSI bytes. A field without a text keeps every
// one of its bytes; the editor always gives all three.
struct HeaderTexts {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> companyName;
};

enum class LoadResult {
  Loaded,      // all 1156 bytes read into the image (the type test is the caller's)
  CannotOpen,  // image untouched
  TooShort,    // shorter than 1156 bytes or the read failed; image untouched
};

// Reads the file's first 1156 bytes into image, or leaves image as it was.
LoadResult LoadFile(const std::string& path, GxeHeader& image);

// What a listing reads of a file: whether it is long enough for LoadFile,
// and the fields before the icon (its first 132 bytes) into image, whose
// icon is left as it was. The file is opened with a shared hold
// (platform::OpenReadShared), so that readers do not shut each other out
// while no writer can tear the header. Gives the file's length (-1 where it
// could not be opened) through the same open, so that both describe one file.
LoadResult PeekFile(const std::string& path, GxeHeader& image, std::int64_t& length);

enum class FrameReadResult {
  Read,        // the 1024 bytes of the frame are in Game_Icon
  CannotOpen,  // Game_Icon untouched
  BeyondEnd,   // the frame lies wholly or partly beyond the end; Game_Icon untouched
};

// Reads frame n of the file into image.Game_Icon. No other byte changes.
FrameReadResult ReadIconFrame(const std::string& path, std::uint32_t n, GxeHeader& image);

// Stores the given texts into the image's three text fields (bytes 4-107).
void StoreFields(GxeHeader& image, const HeaderTexts& texts);

enum class SaveResult {
  Saved,              // bytes 0-107 of the target now hold the image's, synced to the device
  IncorrectFileType,  // cannot be opened to write, fewer than 4 bytes, or wrong tag; untouched
  WriteError,         // the 108-byte write or its sync failed or was short; where there was no room
                      // for it (errno EFBIG or ENOSPC), nothing was written
};

// Rewrites the first 108 bytes of an existing GXE file from the image, after
// the target's own type test; stores the texts into the image first. The
// target's bytes are read, changed and written under one exclusive open: a
// field without a text takes the target's own bytes as read there (into the
// image too), so a change another writer made before this open is never
// reverted.
SaveResult SaveHeader(const std::string& target, GxeHeader& image, const HeaderTexts& texts);

enum class SaveAsResult {
  Saved,               // the target is the new header followed by the source from 1156 on, synced
  CannotOpenSource,    // the source cannot be opened, is shorter than 1156 bytes or no longer a
                       // GXE file; nothing created
  TargetExists,        // PlaceMode::New and something is at the target (or appeared there); untouched
  CannotCreateTarget,  // read-only, held open, or the source itself; untouched
  WriteError,          // a read, write or sync failed part-way; the target holds what it held before
};

// Writes a copy of source: its header with the texts stored (a field without
// a text keeps the source's bytes), then the rest of the source byte for
// byte. Header and rest are read through one open of the source, so the copy
// is never a mix of two files, and frame 0 is always the source's own,
// whatever frame the image holds. The texts are stored into the image too.
//
// The copy is written whole under a temporary name and put in place only when
// complete and synced (platform::StagedFile): New never replaces anything,
// Replace replaces an existing file whole, keeping its permission bits.
SaveAsResult SaveHeaderAs(const std::string& source, const std::string& target, GxeHeader& image,
                          const HeaderTexts& texts, platform::PlaceMode mode);

}  // namespace gxe
