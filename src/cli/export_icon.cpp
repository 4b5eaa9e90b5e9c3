#include "cli/export_icon.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "icon/bitmap_file.h"
#include "vcl/Exception.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Frame 0 lives in the header itself, so it is there even when the icon size
// counts no frame at all.
std::uint32_t FramesToExport(const gxe::GxeHeader& image) {
  return std::max<std::uint32_t>(gxe::FrameCount(gxe::IconSize(image)), 1);
}

std::string CountedFrames(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// Reads frame n and writes its bitmap file, as the window's slider and Save
// BMP do. A frame the file does not hold in full is refused: its picture
// would be whatever bytes were read before.
bool ExportFrame(const std::string& path, std::uint32_t n, const std::string& output, gxe::GxeHeader& image,
                 std::ostream& err) {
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
  try {
    icon::WriteBitmapFile(output, icon::BitmapFileForFrame(image.Game_Icon));
  } catch (const vcl::EFCreateError&) {
    ReportFailure(err, output, DescribeCreateFailure(output));
    return false;
  } catch (const vcl::Exception& e) {
    ReportFailure(err, output, "the bitmap could not be written in full: " + e.Message());
    return false;
  }
  return true;
}

ExitStatus ExportOne(const std::string& path, std::uint32_t n, const std::string& output, gxe::GxeHeader& image,
                     std::ostream& err) {
  const std::uint32_t count = gxe::FrameCount(gxe::IconSize(image));
  if (n > 0 && n >= count) {
    ReportFailure(err, path,
                  "frame " + std::to_string(n) + " does not exist: the icon size counts " + CountedFrames(count));
    return kFileFailed;
  }
  return ExportFrame(path, n, output, image, err) ? kSuccess : kFileFailed;
}

ExitStatus ExportAll(const std::string& path, const std::string& folder, gxe::GxeHeader& image, std::ostream& err) {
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
  const fs::file_status status = fs::status(folder, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    ReportFailure(err, folder, "is not a folder");
    return kFileFailed;
  }
  if (!fs::exists(status) && !fs::create_directories(folder, ec)) {
    ReportFailure(err, folder, "the folder cannot be created: " + ec.message());
    return kFileFailed;
  }
  for (std::uint32_t n = 0; n < total; ++n) {
    if (!ExportFrame(path, n, (fs::path(folder) / FrameFileName(n, total)).string(), image, err)) return kFileFailed;
  }
  return kSuccess;
}

}  // namespace

std::string FrameFileName(std::uint32_t n, std::uint32_t count) {
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count > 0 ? count - 1 : 0).size());
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return "frame-" + digits + ".bmp";
}

ExitStatus RunIcon(const std::string& path, std::optional<std::uint32_t> frame, const std::string& output,
                   std::ostream& err) {
  gxe::GxeHeader image{};
  if (!LoadGxe(path, image, err)) return kFileFailed;
  return frame ? ExportOne(path, *frame, output, image, err) : ExportAll(path, output, image, err);
}

}  // namespace cli
