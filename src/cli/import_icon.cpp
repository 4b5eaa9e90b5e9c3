#include "cli/import_icon.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/diagnose.h"
#include "cli/image_read.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/color_map.h"
#include "icon/frame.h"
#include "platform/files.h"

namespace cli {
namespace {

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// What the target's header says, read under the open that the write then
// uses, so that nothing can change between the checks and the write.
struct TargetCheck {
  bool ok = false;
  std::string reason;
};

TargetCheck CheckTarget(platform::FileHandle file, std::uint32_t first, std::size_t frames) {
  std::uint8_t head[gxe::kFrame0Offset];
  const std::int64_t got = platform::Read(file, head, sizeof head);
  const std::int64_t length = platform::Seek(file, 0, platform::SeekOrigin::End);
  if (got < 0 || length < 0) return {false, "cannot be read"};
  if (got < 4) return {false, DescribeTooShort(length)};
  if (!gxe::PassesTypeTest(head)) return {false, DescribeWrongType(std::span<const std::uint8_t, 4>(head, 4))};
  if (got < static_cast<std::int64_t>(sizeof head)) return {false, DescribeTooShort(length)};

  const std::uint32_t count = gxe::FrameCount(gxe::ReadLittleEndian32(head + 128));
  const std::uint64_t last = static_cast<std::uint64_t>(first) + frames - 1;
  if (last >= count) {
    const std::string which = frames == 1 ? "frame " + std::to_string(first)
                                          : "frames " + std::to_string(first) + " to " + std::to_string(last) +
                                                " (the picture has " + CountedFrames(frames) + ")";
    return {false, which + (frames == 1 ? " does" : " do") + " not exist: the icon size counts " +
                       CountedFrames(count) + "; nothing was written"};
  }
  const std::uint64_t end = gxe::FrameOffset(static_cast<std::uint32_t>(last)) + gxe::kFrameLength;
  if (end > static_cast<std::uint64_t>(length)) {
    return {false, "frame " + std::to_string(last) + " lies beyond the end of the file: it would end at byte " +
                       std::to_string(end) + ", the file is " + std::to_string(length) +
                       " bytes; nothing was written"};
  }
  return {true, {}};
}

// Several frames go into a whole new copy of the file, put in place only
// once it is complete and synced, as copy --force puts its copy: one write
// in place could be cut between its pieces by a kill, leaving some frames
// new and some old, while here the name holds all the new frames or none at
// every instant, for every program that reads it, and a kill leaves nothing
// beside it. Every byte outside the frames is copied as it was; the file
// becomes a new one under the old name, as with a copy.
ExitStatus ReplaceFrames(const std::string& path, std::uint32_t first, std::size_t count,
                         const std::vector<std::uint8_t>& frames, std::ostream& err) {
  platform::StagedFile staged(path, platform::PlaceMode::Replace);
  const int error = errno;
  const platform::FileHandle old = staged.existing();
  if (old == platform::kInvalidHandle) {
    ReportFailure(err, path, DescribeOpenFailure(path, true));
    return kFileFailed;
  }
  if (!staged.valid()) {
    ReportFailure(err, path, DescribeCreateFailure(path, error) + "; nothing was written");
    return kFileFailed;
  }
  const TargetCheck check = CheckTarget(old, first, count);
  if (!check.ok) {
    ReportFailure(err, path, check.reason);
    return kFileFailed;
  }
  // Room for the whole new file first, so that a full disk or the
  // file-size limit is named as such rather than found part-way.
  const std::int64_t length = platform::Seek(old, 0, platform::SeekOrigin::End);
  if (!platform::Reserve(staged.handle(), 0, length)) {
    ReportFailure(err, path, DescribeNoRoom(errno, length) + "; nothing was written");
    return kFileFailed;
  }
  const auto offset = static_cast<std::int64_t>(gxe::FrameOffset(first));
  const auto size = static_cast<std::int64_t>(frames.size());
  const std::int64_t after = offset + size;
  const bool written = platform::Seek(old, 0, platform::SeekOrigin::Begin) == 0 &&
                       platform::CopyBytes(old, staged.handle(), offset) == offset &&
                       platform::Write(staged.handle(), frames.data(), size) == size &&
                       platform::Seek(old, after, platform::SeekOrigin::Begin) == after &&
                       platform::CopyBytes(old, staged.handle(), length - after) == length - after;
  if (!written || !staged.Commit()) {
    ReportFailure(err, path, DescribeIncompleteWrite("the file with the new frames", true, errno));
    return kFileFailed;
  }
  return kSuccess;
}

}  // namespace

ExitStatus RunImport(const std::string& path, const ImportOptions& options, std::ostream& out, std::ostream& err) {
  std::string reason;
  const auto pictures = ReadIconPictures(options.picture, reason);
  if (!pictures) {
    ReportFailure(err, options.picture, reason);
    return kFileFailed;
  }
  // Frame numbers stay 32-bit; a picture with more frames than that cannot fit.
  if (pictures->size() - 1 > std::uint64_t{UINT32_MAX} - options.firstFrame) {
    ReportFailure(err, path, "the picture's frames run past the last possible frame number; nothing was written");
    return kFileFailed;
  }

  const icon::MappingOptions mapping{options.transparentIndex, options.dither};
  std::vector<icon::MappingReport> reports;
  std::vector<std::uint8_t> frames;
  frames.reserve(pictures->size() * gxe::kFrameLength);
  for (const icon::RgbaPicture& picture : *pictures) {
    reports.push_back(icon::MapPicture(picture, mapping));
    const icon::IconFrame frame = icon::EncodeFrame(reports.back().image);
    frames.insert(frames.end(), frame.begin(), frame.end());
  }

  if (!options.dryRun && pictures->size() > 1) {
    return ReplaceFrames(path, options.firstFrame, pictures->size(), frames, err);
  }

  // One exclusive open for the checks and the write: read-only for a dry run,
  // which must not even look like a writer to other programs.
  platform::ScopedFile file(options.dryRun ? platform::OpenRead(path) : platform::OpenReadWrite(path));
  if (!file.valid()) {
    ReportFailure(err, path, DescribeOpenFailure(path, !options.dryRun));
    return kFileFailed;
  }
  const TargetCheck check = CheckTarget(file.get(), options.firstFrame, pictures->size());
  if (!check.ok) {
    ReportFailure(err, path, check.reason);
    return kFileFailed;
  }

  if (options.dryRun) {
    for (std::size_t k = 0; k < reports.size(); ++k) {
      const icon::MappingReport& r = reports[k];
      out << "frame " << options.firstFrame + k << ": " << r.exactPixels << " of " << icon::kFrameLength
          << " pixels exact, " << r.transparentPixels << " transparent; colour error mean " << Fixed2(r.meanError)
          << ", largest " << Fixed2(r.largestError) << " (Oklab distance x 100)\n";
    }
    out.flush();
    if (!out) {
      ReportFailure(err, path, "the report could not be written in full");
      return kFileFailed;
    }
    return kSuccess;
  }

  // One frame is 1024 bytes in place, in one write. Room for it is made sure
  // of first (the file-size limit, and blocks for the holes of a sparse file
  // on a full disk), so that the write cannot stop part-way for either.
  const auto offset = static_cast<std::int64_t>(gxe::FrameOffset(options.firstFrame));
  const auto size = static_cast<std::int64_t>(frames.size());
  if (!platform::Reserve(file.get(), offset, size)) {
    ReportFailure(err, path, DescribeNoRoom(errno, offset + size) + "; nothing was written");
    return kFileFailed;
  }
  if (platform::Seek(file.get(), offset, platform::SeekOrigin::Begin) != offset ||
      platform::Write(file.get(), frames.data(), size) != size) {
    ReportFailure(err, path, "the write of the icon frame failed; it may hold part of the new picture");
    return kFileFailed;
  }
  if (!platform::Sync(file.get())) {
    ReportFailure(err, path, "the new icon frame could not be flushed to the storage device");
    return kFileFailed;
  }
  return kSuccess;
}

}  // namespace cli
