/*
 * Finds out why a file operation failed and words it as the part of a message that follows the
 * file's name. Much of it looks at the path again through platform::KindOf and the permission
 * checks, so it tells the state of the file now, not at the moment of failure. Those looks can
 * change errno, so a caller saves the failed call's errno first and passes it in as error.
 * SystemCause turns such a number into a phrase for the other functions.
 */
#include "cli/diagnose.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/hex.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace cli {
namespace fs = std::filesystem;

// Measures by seeking to the end of a handle opened just for this. An empty file gives 0, while a
// failed open or seek gives no value.
std::optional<std::int64_t> FileLength(const std::string& path) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return std::nullopt;
  const std::int64_t length = platform::Seek(file.get(), 0, platform::SeekOrigin::End);
  if (length < 0) return std::nullopt;
  return length;
}

// Goes by elimination: first what is at the path, then whether this user may open it, and a hold
// by another program when neither explains the failure.
std::string DescribeOpenFailure(const std::string& path, bool forWriting) {
  switch (platform::KindOf(path)) {
    case platform::PathKind::Missing:
      return "no such file";
    case platform::PathKind::BrokenLink:
      return "is a broken symbolic link";
    case platform::PathKind::Folder:
      return "is a folder, not a file";
    case platform::PathKind::Other:
      return "is not a regular file";
    case platform::PathKind::Unreachable:
      // This errno is the one KindOf left, so no other call may come between the two.
      return "cannot be looked up: " + SystemCause(errno);
    case platform::PathKind::File:
      break;
  }
  if (!platform::MayOpen(path, forWriting)) {
    return forWriting ? "cannot be opened to write: permission denied" : "cannot be opened: permission denied";
  }
  return "cannot be opened: another program holds it open";
}

std::string SystemCause(int error) {
  switch (error) {
    case 0:
      return {};
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOSPC:
      return "the disk is full";
#ifdef EDQUOT
    case EDQUOT:
      return "the disk quota is used up";
#endif
    case EFBIG:
      return "this process's file-size limit was reached";
    case EROFS:
      return "the file system is read-only";
    case EWOULDBLOCK:
    case EBUSY:  // a sharing violation, on Windows
      return "another program holds it open";
    case ELOOP:
      return "a loop of symbolic links";
    case ENAMETOOLONG:
      return "the name is too long";
    case EIO:
      return "an input/output error";
    default:
      return std::strerror(error);
  }
}

// The checks run from the path itself to its folder to the permissions, and error is consulted
// only when none of them gives a reason.
std::string DescribeCreateFailure(const std::string& path, int error) {
  switch (platform::KindOf(path)) {
    case platform::PathKind::Folder:
      return "cannot be created: is a folder";
    case platform::PathKind::Other:
      return "cannot be created: is not a regular file";
    case platform::PathKind::BrokenLink:
      return "cannot be created: is a broken symbolic link";
    case platform::PathKind::Unreachable:
      return "cannot be created: " + SystemCause(errno);
    case platform::PathKind::File:
    case platform::PathKind::Missing:
      break;
  }
  fs::path folder = platform::FsPath(path).parent_path();
  // A bare name such as copy.gxe has an empty parent path, which stands for the current folder.
  if (folder.empty()) folder = ".";
  const std::string folderName = platform::Utf8Path(folder);
  // Only File and Missing get past the switch, so this decides between the wording for replacing
  // and for creating.
  const bool exists = platform::KindOf(path) == platform::PathKind::File;
  const std::string failed = exists ? "cannot be replaced" : "cannot be created";
  if (!exists && platform::KindOf(folderName) != platform::PathKind::Folder) {
    return "cannot be created: its folder does not exist";
  }
  // A new file is made beside the old one and takes its name, so both the
  // file and its folder must be open to this user.
  if (exists && !platform::MayOpen(path, true)) return failed + ": permission denied";
  if (!platform::MayCreateIn(folderName)) {
    return failed + ": permission denied (this user may not make files in its folder)";
  }
  // The errors that say more than "held": a full disk, a read-only file
  // system, a file-size limit. (A hold is EWOULDBLOCK, or EBUSY on Windows;
  // other errors there arrive as EIO and say nothing more.)
  if (error != 0 && error != EWOULDBLOCK && error != EBUSY && error != EEXIST && error != ENOENT && error != EIO) {
    return failed + ": " + SystemCause(error);
  }
  // A missing target cannot be held by anyone, so for a new file the message ends without a cause.
  if (exists) return failed + ": another program holds it open";
  return failed;
}

// wasThere is what the caller saw before the write began, as RunCopy does with AnythingAt; false
// therefore means that the target turned up in between.
std::string DescribeTargetRefusal(bool wasThere) {
  return wasThere ? "already exists; give --force to replace it"
                  : "appeared while the new file was being written and was left alone; nothing was written";
}

// replacing only chooses the closing words on what is left at the target; error chooses the cause.
std::string DescribeIncompleteWrite(const std::string& what, bool replacing, int error) {
  const std::string keeps = replacing ? "the target keeps its old content" : "no target was left";
  if (error == EPERM || error == EACCES) {
    // Written in full, but the folder would not let it take the name: a
    // sticky folder lets only a file's owner replace it.
    return what + " could not be put in place: permission denied (in a folder such as /tmp only a file's owner "
                  "may replace it); " + keeps;
  }
  // These are causes SystemCause has a phrase for. Any other value, 0 included, gets the general
  // sentence below, so the colon is not followed by an empty cause.
  if (error == ENOSPC || error == EFBIG || error == EROFS || error == EIO
#ifdef EDQUOT
      || error == EDQUOT
#endif
  ) {
    return what + " could not be written and synced in full: " + SystemCause(error) + "; " + keeps;
  }
  return what + " could not be written and synced in full (a read or write error, a full disk or a file-size limit); " +
         keeps;
}

// end matters only for EFBIG: with 5000 the text says that the write would end at byte 5000.
std::string DescribeNoRoom(int error, std::int64_t end) {
  if (error == EFBIG) {
    return "the write would end at byte " + std::to_string(end) + ", past this process's file-size limit";
  }
  if (error == ENOSPC) return "the disk has no room for the write";
#ifdef EDQUOT
  if (error == EDQUOT) return "the disk quota has no room for the write";
#endif
  return std::string("the room for the write cannot be made sure of: ") + std::strerror(error);
}

bool SameFile(const std::string& a, const std::string& b) { return platform::SameFile(a, b); }

// Only 1 takes the singular; 0 gives "0 frames".
std::string CountedFrames(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// Folders, broken links and paths that cannot be looked up count as something there too, not just
// regular files.
bool AnythingAt(const std::string& path) { return platform::KindOf(path) != platform::PathKind::Missing; }

// Without a length, or with one that is long enough, the cause is not certain, so the second
// message names both possibilities.
std::string DescribeTooShort(std::optional<std::int64_t> length) {
  const std::string header = std::to_string(gxe::kHeaderImageLength) + "-byte header and first icon frame";
  if (length && *length < static_cast<std::int64_t>(gxe::kHeaderImageLength)) {
    return "is " + std::to_string(*length) + " bytes long, too short for the " + header;
  }
  return "could not be read: a read error, or too short for the " + header;
}

std::string DescribeWrongType(std::span<const std::uint8_t, 4> tag) {
  std::uint8_t expected[4];
  // Written in the byte order of the file, so that both tags in the message can be compared byte
  // by byte.
  gxe::WriteLittleEndian32(expected, gxe::kGxeTypeTag);
  return "is not a GXE file: its tag is " + Hex(tag, " ") + ", not " + Hex(expected, " ");
}

// Reads the tag anew to see whether the file changed after it was loaded, and turns to write
// access only if that shows nothing.
std::string DescribeSaveRefusal(const std::string& path) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (file.valid()) {
    std::uint8_t tag[4];
    const std::int64_t read = platform::Read(file.get(), tag, sizeof tag);
    // A negative count is a failed read, not a short file, and falls through to the last line.
    if (read >= 0 && read < static_cast<std::int64_t>(sizeof tag)) {
      return "has changed since it was read: it is now " + std::to_string(read) +
             " bytes long, too short for a GXE file; nothing was written";
    }
    if (read == static_cast<std::int64_t>(sizeof tag) && !gxe::PassesTypeTest(tag)) {
      return "has changed since it was read and " + DescribeWrongType(tag) + "; nothing was written";
    }
  }
  return DescribeOpenFailure(path, true) + "; nothing was written";
}

}  // namespace cli
