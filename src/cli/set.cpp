#include "cli/set.h"

#include <cerrno>

#include "cli/command.h"
#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli {

ExitStatus RunSet(const std::string& path, const gxe::HeaderTexts& utf8, std::ostream& err) {
  const std::optional<gxe::HeaderTexts> texts = ConvertTextArguments(utf8, err);
  if (!texts) return kUsageError;

  // The file's own header first, so that the fields not named are written
  // back with every byte they already hold.
  gxe::GxeHeader image{};
  if (!LoadGxe(path, image, err)) return kFileFailed;
  // SaveHeader applies the type test to the file once more as it opens it to
  // write, so a file swapped in since the load is refused all the same; the
  // fields not named are taken from what it reads there, under the same
  // exclusive open, so a change another run made since the load stays.
  switch (gxe::SaveHeader(path, image, *texts)) {
    case gxe::SaveResult::Saved:
      return kSuccess;
    case gxe::SaveResult::IncorrectFileType:
      ReportFailure(err, path, DescribeSaveRefusal(path));
      return kFileFailed;
    case gxe::SaveResult::WriteError:
      if (errno == EFBIG || errno == ENOSPC) {
        ReportFailure(err, path, DescribeNoRoom(errno, gxe::kSavedHeaderLength) + "; nothing was written");
        return kFileFailed;
      }
      ReportFailure(err, path,
                    "the header could not be written and synced in full (a write error, a full disk or a file-size "
                    "limit); the file may hold part of the new header");
      return kFileFailed;
  }
  return kFileFailed;
}

namespace {

class Set : public Command {
 public:
  Set() : Command("set", "Writes the named texts into an existing GXE file in place") {}
  ExitStatus Run(std::ostream&, std::ostream& err) override {
    if (!codePage_.Apply(err)) return kUsageError;
    return RunSet(file_, texts_.Given(), err);
  }

 protected:
  void AddOptions(CLI::App& command) override {
    command.add_option("FILE", file_, "The GXE file to change; only its first 108 bytes can change")->required();
    texts_.AddTo(command);
    codePage_.AddTo(command);
  }

 private:
  std::string file_;
  TextOptions texts_;
  CodePageOption codePage_;
};

}  // namespace

std::unique_ptr<Command> SetCommand() { return std::make_unique<Set>(); }

}  // namespace cli
