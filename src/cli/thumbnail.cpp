#include "cli/thumbnail.h"

#include <cerrno>
#include <vector>

#include "cli/command.h"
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

namespace {

class Thumbnail : public Command {
 public:
  Thumbnail() : Command("thumbnail", "Writes icon frame 0 as a PNG picture scaled by whole pixels, for file managers") {}
  ExitStatus Run(std::ostream&, std::ostream& err) override {
    const auto size = NumberOption("--size", sizeText_, kMinThumbnailSize, kMaxThumbnailSize, err);
    if (!size) return kUsageError;
    return RunThumbnail(file_, output_, *size, err);
  }

 protected:
  void AddOptions(CLI::App& command) override {
    command.add_option("FILE", file_, "The GXE file")->required();
    command.add_option("OUTPUT", output_, "The PNG file to write; an existing file is replaced whole")->required();
    command
        .add_option("--size", sizeText_,
                    "The side of the square the picture must fit: the icon is scaled up by the largest whole factor "
                    "that fits (128 gives 128 x 128, 100 gives 96 x 96); below 32 it is shrunk to N x N by taking "
                    "the pixel under each new pixel's centre")
        ->type_name("N")
        ->capture_default_str();
  }

 private:
  std::string file_, output_;
  // Numbers are taken as text and read by the tool's own rule (cli/numbers.h).
  std::string sizeText_ = std::to_string(kDefaultThumbnailSize);
};

}  // namespace

std::unique_ptr<Command> ThumbnailCommand() { return std::make_unique<Thumbnail>(); }

}  // namespace cli
