// Words for why a file could not be used.
//
// The file routines only say that an open failed, as the window's file calls
// do. A script's user needs to know why, so after a failure these look at the
// file again to name the likely cause. They only ever read metadata.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gxe/header.h"

namespace cli {

// The file's length in bytes, through the same exclusive open the header
// operations use; std::nullopt when it cannot be opened.
std::optional<std::int64_t> FileLength(const std::string& path);

// Why an existing file could not be opened to read (or to read and write).
std::string DescribeOpenFailure(const std::string& path, bool forWriting);

// The cause a system error (errno) names, in plain words ("permission
// denied", "the disk is full", ...); empty for 0.
std::string SystemCause(int error);

// Why a file could not be created or replaced at path; error is the errno the
// failed call left (0 when unknown), which names the cause where the path
// alone cannot: a folder this user may not write, a full disk, a file-size
// limit, a file held open by another program.
std::string DescribeCreateFailure(const std::string& path, int error = 0);

// Why a target that had to be made new was refused: something was there
// already (wasThere), or appeared there while the new file was written.
std::string DescribeTargetRefusal(bool wasThere);

// Why a whole-file write (what: "the copy", "the bitmap") did not complete,
// from the errno it left where known, and what the target now holds: the old
// file where one was replaced, else nothing.
std::string DescribeIncompleteWrite(const std::string& what, bool replacing, int error = 0);

// Why a write that must end at byte `end` has no room, from the error the
// system gave: the process's file-size limit, a full disk, or the system's
// own words.
std::string DescribeNoRoom(int error, std::int64_t end);

// Whether the two paths name the same file (same device and inode), however
// they are spelt: the same path, a symbolic link or a hard link.
bool SameFile(const std::string& a, const std::string& b);

// A count of frames in a message: "1 frame", "2 frames".
std::string CountedFrames(std::uint64_t count);

// Whether a failed write left anything at its target, for the words that
// say what the target holds now: platform::KindOf finds something there (a
// dangling link, or a place that cannot be looked into, counts).
bool AnythingAt(const std::string& path);

// The reason given for a file too short to hold a header, from its length
// when that is known.
std::string DescribeTooShort(std::optional<std::int64_t> length);

// The reason given for a file whose tag is not a GXE file's.
std::string DescribeWrongType(std::span<const std::uint8_t, 4> tag);

// Why Save refused a file that passed the type test when it was read. Save
// says only that the file could not be opened to write or did not then hold a
// GXE tag, so the file is looked at again: one that has changed since (too
// short now, or another tag) is named as such, and only a file that still
// holds its tag is blamed on being held or read-only.
std::string DescribeSaveRefusal(const std::string& path);

}  // namespace cli
