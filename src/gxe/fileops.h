// The operations that move bytes between GXE files and a header image.
//
// Each opens, uses and closes its files within the call, and reports its
// outcome as a value; none of them throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gxe/header.h"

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
  Saved,              // bytes 0-107 of the target now hold the image's
  IncorrectFileType,  // cannot be opened to write, fewer than 4 bytes, or wrong tag; untouched
  WriteError,         // the 108-byte write failed or was short
};

// Rewrites the first 108 bytes of an existing GXE file from the image, after
// the target's own type test; stores the texts into the image first.
SaveResult SaveHeader(const std::string& target, GxeHeader& image, const HeaderTexts& texts);

enum class SaveAsResult {
  Saved,               // the target is the new header followed by the source from 1156 on
  CannotOpenSource,    // the source cannot be opened or is shorter than 1156 bytes; nothing created
  CannotCreateTarget,  // read-only, held open, or the source itself; untouched
  WriteError,          // a read or write failed part-way; a target that did not exist is removed
};

// Writes a copy of source whose first 1156 bytes are the image with the texts
// stored, except that frame 0 is always the source's own frame 0, whatever
// frame the image holds.
SaveAsResult SaveHeaderAs(const std::string& source, const std::string& target, GxeHeader& image,
                          const HeaderTexts& texts);

}  // namespace gxe
