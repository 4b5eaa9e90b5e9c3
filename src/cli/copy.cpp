#include "cli/copy.h"

#include <cerrno>

#include "cli/command.h"
#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "platform/files.h"

namespace cli {

ExitStatus RunCopy(const std::string& source, const std::string& target, const gxe::HeaderTexts& utf8, bool force,
                   std::ostream& err) {
  const std::optional<gxe::HeaderTexts> texts = ConvertTextArguments(utf8, err);
  if (!texts) return kUsageError;

  // A look first, for a clear reason when the source is no GXE file; the
  // copy itself reads the source again, header and rest through one open.
  gxe::GxeHeader image{};
  if (!LoadGxe(source, image, err)) return kFileFailed;
  if (SameFile(source, target)) {
    ReportFailure(err, target, "is the source file itself; a copy cannot replace it");
    return kFileFailed;
  }
  const bool existed = AnythingAt(target);
  const platform::PlaceMode mode = force ? platform::PlaceMode::Replace : platform::PlaceMode::New;
  const gxe::SaveAsResult result = gxe::SaveHeaderAs(source, target, image, *texts, mode);
  const int error = errno;  // what the failed call left, before anything else looks at the files
  switch (result) {
    case gxe::SaveAsResult::Saved:
      return kSuccess;
    case gxe::SaveAsResult::CannotOpenSource:
      ReportFailure(err, source, "can no longer be read in full as a GXE file; nothing was written");
      break;
    case gxe::SaveAsResult::TargetExists:
      // A link to nowhere is no file to replace, with --force or without.
      ReportFailure(err, target, platform::KindOf(target) == platform::PathKind::BrokenLink
                                     ? "is a broken symbolic link; nothing was written"
                                     : DescribeTargetRefusal(existed));
      break;
    case gxe::SaveAsResult::CannotCreateTarget:
      // The source is held while the target is created, so the source under
      // any other name cannot be replaced; say so rather than "held open".
      ReportFailure(err, target,
                    SameFile(source, target) ? "is the source file itself; a copy cannot replace it"
                                             : DescribeCreateFailure(target, error));
      break;
    case gxe::SaveAsResult::WriteError:
      ReportFailure(err, target, DescribeIncompleteWrite("the copy", existed && force, error));
      break;
  }
  return kFileFailed;
}

namespace {

class Copy : public Command {
 public:
  Copy() : Command("copy", "Writes a copy of a GXE file with the named texts") {}
  ExitStatus Run(std::ostream&, std::ostream& err) override {
    if (!codePage_.Apply(err)) return kUsageError;
    return RunCopy(source_, target_, texts_.Given(), force_, err);
  }

 protected:
  void AddOptions(CLI::App& command) override {
    command.add_option("SOURCE", source_, "The GXE file to copy")->required();
    command.add_option("TARGET", target_, "The copy to write")->required();
    texts_.AddTo(command);
    command.add_flag("--force", force_, "Replace an existing target (never the source itself)");
    codePage_.AddTo(command);
  }

 private:
  std::string source_, target_;
  bool force_ = false;
  TextOptions texts_;
  CodePageOption codePage_;
};

}  // namespace

std::unique_ptr<Command> CopyCommand() { return std::make_unique<Copy>(); }

}  // namespace cli
