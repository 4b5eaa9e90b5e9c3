#include "cli/thumbnail.h"

#include <cerrno>
#include <vector>

#include "cli/diagnose.h"
#include "cli/load.h"
#include "cli/png_write.h"
#include "icon/frame.h"
#include "platform/files.h"

namespace cli {

ExitStatus RunThumbnail(const std::string& path, const std::string& output, std::uint32_t size, std::ostream& err) {
  gxe::GxeHeader image{};
  if (!LoadGxe(path, image, err)) return kFileFailed;
  // A picture of the icon must never take the place of the program it shows.
  if (SameFile(path, output)) {
    ReportFailure(err, output, "is the GXE file itself; a picture must not replace it");
    return kFileFailed;
  }
  const std::vector<std::uint8_t> png = EncodePng(FitToSize(icon::DecodeFrame(image.Game_Icon), size));
  if (png.empty()) {
    ReportFailure(err, output, "the picture could not be encoded");
    return kFileFailed;
  }
  // Written beside the target under a name of its own, synced, and only then
  // put in place, so the name never holds a part-written picture.
  const platform::WholeFileResult result = platform::WriteWholeFile(output, platform::PlaceMode::Replace, png);
  const int error = errno;  // what the failed call left, before anything else looks at the files
  if (result == platform::WholeFileResult::CannotCreate) {
    ReportFailure(err, output, DescribeCreateFailure(output, error));
    return kFileFailed;
  }
  if (result == platform::WholeFileResult::WriteError) {
    ReportFailure(err, output, DescribeIncompleteWrite("the picture", AnythingAt(output), error));
    return kFileFailed;
  }
  return kSuccess;
}

}  // namespace cli
