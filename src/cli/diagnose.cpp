#include "cli/diagnose.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/hex.h"
#include "platform/files.h"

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
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return fs::is_symlink(fs::symlink_status(path, ec)) ? "is a broken symbolic link" : "no such file";
  if (fs::is_directory(status)) return "is a folder, not a file";
  if (!fs::is_regular_file(status)) return "is not a regular file";
  if (::access(path.c_str(), forWriting ? (R_OK | W_OK) : R_OK) != 0) {
    return forWriting ? "cannot be opened to write: permission denied" : "cannot be opened: permission denied";
  }
  return "cannot be opened: another program holds it open";
}

std::string DescribeCreateFailure(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return "cannot be created: is a folder";
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return "cannot be created: is not a regular file";
    if (::access(path.c_str(), W_OK) != 0) return "cannot be replaced: permission denied";
    return "cannot be replaced: another program holds it open";
  }
  if (fs::is_symlink(fs::symlink_status(path, ec))) return "cannot be created: is a broken symbolic link";
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return "cannot be created: its folder does not exist";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot be created: permission denied";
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

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

bool AnythingAt(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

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
