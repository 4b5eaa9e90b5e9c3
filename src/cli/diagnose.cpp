#include "cli/diagnose.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/hex.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace cli {
namespace fs = std::filesystem;

std::optional<std::int64_t> FileLength(const std::string& path) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return std::nullopt;
  const std::int64_t length = platform::Seek(file.get(), 0, platform::SeekOrigin::End);
  if (length < 0) return std::nullopt;
  return length;
}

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
    case platform::PathKind::File:
      break;
  }
  if (!platform::MayOpen(path, forWriting)) {
    return forWriting ? "cannot be opened to write: permission denied" : "cannot be opened: permission denied";
  }
  return "cannot be opened: another program holds it open";
}

std::string DescribeCreateFailure(const std::string& path) {
  switch (platform::KindOf(path)) {
    case platform::PathKind::Folder:
      return "cannot be created: is a folder";
    case platform::PathKind::Other:
      return "cannot be created: is not a regular file";
    case platform::PathKind::File:
      if (!platform::MayOpen(path, true)) return "cannot be replaced: permission denied";
      return "cannot be replaced: another program holds it open";
    case platform::PathKind::BrokenLink:
      return "cannot be created: is a broken symbolic link";
    case platform::PathKind::Missing:
      break;
  }
  fs::path folder = platform::FsPath(path).parent_path();
  if (folder.empty()) folder = ".";
  const std::string folderName = platform::Utf8Path(folder);
  if (platform::KindOf(folderName) != platform::PathKind::Folder) return "cannot be created: its folder does not exist";
  if (!platform::MayCreateIn(folderName)) return "cannot be created: permission denied";
  return "cannot be created";
}

std::string DescribeTargetRefusal(bool wasThere) {
  return wasThere ? "already exists; give --force to replace it"
                  : "appeared while the new file was being written and was left alone; nothing was written";
}

std::string DescribeIncompleteWrite(const std::string& what, bool replacing) {
  return what + " could not be written and synced in full (a read or write error, a full disk or a file-size limit); " +
         (replacing ? "the target keeps its old content" : "no target was left");
}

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

bool AnythingAt(const std::string& path) { return platform::KindOf(path) != platform::PathKind::Missing; }

std::string DescribeTooShort(std::optional<std::int64_t> length) {
  const std::string header = std::to_string(gxe::kHeaderImageLength) + "-byte header and first icon frame";
  if (length && *length < static_cast<std::int64_t>(gxe::kHeaderImageLength)) {
    return "is " + std::to_string(*length) + " bytes long, too short for the " + header;
  }
  return "could not be read: a read error, or too short for the " + header;
}

std::string DescribeWrongType(std::span<const std::uint8_t, 4> tag) {
  std::uint8_t expected[4];
  gxe::WriteLittleEndian32(expected, gxe::kGxeTypeTag);
  return "is not a GXE file: its tag is " + Hex(tag, " ") + ", not " + Hex(expected, " ");
}

std::string DescribeSaveRefusal(const std::string& path) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (file.valid()) {
    std::uint8_t tag[4];
    const std::int64_t read = platform::Read(file.get(), tag, sizeof tag);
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
