#include "cli/export_icon.h"

#include <cerrno>

#include "cli/numbers.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/bitmap_file.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFramePrefix = "frame-";
constexpr std::string_view kFrameSuffix = ".bmp";

// Frame 0 lives in the header itself, so it is there even when the icon size
// counts no frame at all.
std::uint32_t FramesToExport(const gxe::GxeHeader& image) {
  return std::max<std::uint32_t>(gxe::FrameCount(gxe::IconSize(image)), 1);
}

// A bitmap this run made new, so that a failed export can take it back.
struct MadeFile {
  std::string path;
  platform::FileId id;
};

// Reads frame n and writes its bitmap file, as the window's slider and Save
// BMP do. A frame the file does not hold in full is refused: its picture
// would be whatever bytes were read before. Without force the bitmap is made
// new, so an existing file (even one that appears while this runs) is
// refused rather than replaced; with force an existing one is replaced whole.
// A bitmap made new is added to made.
bool ExportFrame(const std::string& path, std::uint32_t n, const std::string& output, bool force,
                 gxe::GxeHeader& image, std::vector<MadeFile>& made, std::ostream& err) {
  // Replacing the GXE file by a picture of its own icon is never meant.
  if (SameFile(path, output)) {
    ReportFailure(err, output, "is the GXE file itself; a bitmap must not replace it");
    return false;
  }
  switch (gxe::ReadIconFrame(path, n, image)) {
    case gxe::FrameReadResult::Read:
      break;
    case gxe::FrameReadResult::CannotOpen:
      ReportFailure(err, path, DescribeOpenFailure(path, false));
      return false;
    case gxe::FrameReadResult::BeyondEnd: {
      const auto length = FileLength(path);
      ReportFailure(err, path,
                    "frame " + std::to_string(n) + " lies beyond the end of the file: it would end at byte " +
                        std::to_string(gxe::FrameOffset(n) + gxe::kFrameLength) +
                        (length ? ", the file is " + std::to_string(*length) + " bytes" : std::string()));
      return false;
    }
  }
  const bool existed = AnythingAt(output);
  const platform::PlaceMode mode = force ? platform::PlaceMode::Replace : platform::PlaceMode::New;
  const icon::BitmapWriteResult result = icon::WriteBitmapFile(output, icon::BitmapFileForFrame(image.Game_Icon), mode);
  const int error = errno;  // what the failed call left, before anything else looks at the files
  switch (result) {
    case icon::BitmapWriteResult::Written:
      break;
    case icon::BitmapWriteResult::TargetExists:
      ReportFailure(err, output, platform::KindOf(output) == platform::PathKind::BrokenLink
                                     ? "is a broken symbolic link; nothing was written"
                                     : DescribeTargetRefusal(existed));
      return false;
    case icon::BitmapWriteResult::CannotCreate:
      ReportFailure(err, output, DescribeCreateFailure(output, error));
      return false;
    case icon::BitmapWriteResult::WriteError:
      ReportFailure(err, output, DescribeIncompleteWrite("the bitmap", existed && force, error));
      return false;
  }
  if (!existed) {
    if (const auto id = platform::IdAt(output)) made.push_back({output, *id});
  }
  return true;
}

ExitStatus ExportOne(const std::string& path, std::uint32_t n, const std::string& output, bool force,
                     gxe::GxeHeader& image, std::ostream& err) {
  const std::uint32_t count = gxe::FrameCount(gxe::IconSize(image));
  if (n > 0 && n >= count) {
    ReportFailure(err, path,
                  "frame " + std::to_string(n) + " does not exist: the icon size counts " + CountedFrames(count));
    return kFileFailed;
  }
  std::vector<MadeFile> made;
  return ExportFrame(path, n, output, force, image, made, err) ? kSuccess : kFileFailed;
}

// The frame number's digits in a name that an export of every frame writes,
// for some count ("frame-", three digits or more, ".bmp"); empty for any
// other name.
std::string_view FrameDigits(std::string_view name) {
  if (name.size() < kFramePrefix.size() + 3 + kFrameSuffix.size() || !name.starts_with(kFramePrefix) ||
      !name.ends_with(kFrameSuffix)) {
    return {};
  }
  const std::string_view digits =
      name.substr(kFramePrefix.size(), name.size() - kFramePrefix.size() - kFrameSuffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ? digits
                                                                                                : std::string_view{};
}

bool IsFrameFileName(const std::string& name) { return !FrameDigits(name).empty(); }

// Whether name is among the files an export of count frames writes.
bool IsWrittenFrameFileName(const std::string& name, std::uint32_t count) {
  const std::string_view digits = FrameDigits(name);
  if (digits.empty() || digits.size() > 10) return false;
  const unsigned long long n = std::stoull(std::string(digits));
  return n < count && FrameFileName(static_cast<std::uint32_t>(n), count) == name;
}

// The id of the file at path when it is an icon bitmap file exactly as an
// export writes it, read through an exclusive open; std::nullopt otherwise.
std::optional<platform::FileId> IconBitmapId(const std::string& path) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return std::nullopt;
  std::uint8_t bytes[icon::kBitmapFileLength + 1];
  const std::int64_t got = platform::Read(file.get(), bytes, sizeof bytes);
  if (got != static_cast<std::int64_t>(icon::kBitmapFileLength) ||
      !icon::HasIconBitmapForm(std::span<const std::uint8_t>(bytes, icon::kBitmapFileLength))) {
    return std::nullopt;
  }
  return platform::IdOf(file.get());
}

// The frame file names in folder, sorted.
std::vector<std::string> FrameFilesIn(const std::string& folder, std::error_code& ec) {
  std::vector<std::string> names;
  for (fs::directory_iterator it(platform::FsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = platform::Utf8Path(it->path().filename());
    if (IsFrameFileName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

ExitStatus ExportAll(const std::string& path, const std::string& folder, bool force, gxe::GxeHeader& image,
                     std::ostream& err) {
  const std::uint32_t total = FramesToExport(image);
  // Every frame must be in the file before the first bitmap is written, so a
  // refused export leaves no half set behind.
  const auto length = FileLength(path);
  if (!length) {
    ReportFailure(err, path, DescribeOpenFailure(path, false));
    return kFileFailed;
  }
  const std::uint64_t needed = gxe::FrameOffset(total - 1) + gxe::kFrameLength;
  if (static_cast<std::uint64_t>(*length) < needed) {
    const std::uint64_t firstMissing = (static_cast<std::uint64_t>(*length) - gxe::kFrame0Offset) / gxe::kFrameLength;
    ReportFailure(err, path,
                  "the icon size counts " + CountedFrames(total) + ", but frame " + std::to_string(firstMissing) +
                      " and later lie beyond the end of the file (" + std::to_string(*length) +
                      " bytes); nothing was written");
    return kFileFailed;
  }

  std::error_code ec;
  const fs::file_status status = fs::status(platform::FsPath(folder), ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    ReportFailure(err, folder, "is not a folder");
    return kFileFailed;
  }
  // Frames of another export, of this file or another, would mix with these
  // (a file with fewer frames leaves the higher-numbered ones standing), so
  // a folder that holds any is refused unless --force says to replace them.
  if (fs::exists(status) && !force) {
    const std::vector<std::string> existing = FrameFilesIn(folder, ec);
    if (ec) {
      ReportFailure(err, folder, "the folder cannot be read: " + ec.message());
      return kFileFailed;
    }
    if (!existing.empty()) {
      ReportFailure(err, folder,
                    "already holds frame bitmaps (" + existing.front() +
                        (existing.size() > 1 ? " and " + std::to_string(existing.size() - 1) + " more" : "") +
                        "); give --force to replace them");
      return kFileFailed;
    }
  }
  // The folders this export makes, outermost first, so that a failed export
  // can take them away again.
  std::vector<fs::path> madeFolders;
  if (!fs::exists(status)) {
    for (fs::path p = platform::FsPath(folder).lexically_normal(); !p.empty() && !fs::exists(fs::symlink_status(p, ec));
         p = p.parent_path()) {
      madeFolders.insert(madeFolders.begin(), p);
      if (p == p.parent_path()) break;
    }
    if (!fs::create_directories(platform::FsPath(folder), ec) && ec) {
      ReportFailure(err, folder, "the folder cannot be created: " + ec.message());
      return kFileFailed;
    }
  }

  // A failed export takes back what it made: the bitmaps it made new (while
  // each name still holds the very file made) and then the folders it made,
  // where they are empty again. Bitmaps replaced under --force keep the new
  // picture.
  std::vector<MadeFile> made;
  const auto takeBack = [&] {
    for (const MadeFile& file : made) platform::RemoveIfSame(file.path, file.id);
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) {
      std::error_code ignored;
      fs::remove(*it, ignored);  // refuses a folder that is not empty
    }
  };
  for (std::uint32_t n = 0; n < total; ++n) {
    if (!ExportFrame(path, n, platform::Utf8Path(platform::FsPath(folder) / FrameFileName(n, total)), force, image, made, err)) {
      takeBack();
      return kFileFailed;
    }
  }

  // Under --force the frame bitmaps of an earlier export that this one does
  // not write (a file with more frames) are removed, so that the folder holds
  // this file's frames and no others. Only a file that is such a bitmap, as
  // this tool writes it, is removed; anything else under a frame file's name
  // (the GXE file itself, a link, a file of other content) is left alone.
  ExitStatus result = kSuccess;
  if (force) {
    const std::vector<std::string> present = FrameFilesIn(folder, ec);
    if (ec) {
      ReportFailure(err, folder, "the folder cannot be read to remove other frame bitmaps: " + ec.message());
      return kFileFailed;
    }
    for (const std::string& name : present) {
      if (IsWrittenFrameFileName(name, total)) continue;
      const std::string stale = platform::Utf8Path(platform::FsPath(folder) / name);
      if (SameFile(path, stale) || !fs::is_regular_file(fs::symlink_status(platform::FsPath(stale), ec))) continue;
      const std::optional<platform::FileId> id = IconBitmapId(stale);
      if (!id) continue;
      if (!platform::RemoveIfSame(stale, *id) && platform::IdAt(stale) == id) {
        ReportFailure(err, stale, "this frame bitmap of another export cannot be removed");
        result = kFileFailed;
      }
    }
  }
  return result;
}

}  // namespace

std::optional<std::uint32_t> ParseFrameNumber(std::string_view text) { return ParseDecimal(text, 0, UINT32_MAX); }

std::string FrameFileName(std::uint32_t n, std::uint32_t count) {
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count > 0 ? count - 1 : 0).size());
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(kFramePrefix) + digits + std::string(kFrameSuffix);
}

ExitStatus RunIcon(const std::string& path, std::optional<std::uint32_t> frame, const std::string& output, bool force,
                   std::ostream& err) {
  gxe::GxeHeader image{};
  if (!LoadGxe(path, image, err)) return kFileFailed;
  return frame ? ExportOne(path, *frame, output, force, image, err) : ExportAll(path, output, force, image, err);
}

}  // namespace cli
