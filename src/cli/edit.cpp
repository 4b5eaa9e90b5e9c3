#include "cli/edit.h"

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
  // write, so a file swapped in since the load is refused all the same.
  switch (gxe::SaveHeader(path, image, *texts)) {
    case gxe::SaveResult::Saved:
      return kSuccess;
    case gxe::SaveResult::IncorrectFileType:
      ReportFailure(err, path, DescribeOpenFailure(path, true) + "; nothing was written");
      return kFileFailed;
    case gxe::SaveResult::WriteError:
      ReportFailure(err, path, "the write of the header failed");
      return kFileFailed;
  }
  return kFileFailed;
}

ExitStatus RunCopy(const std::string& source, const std::string& target, const gxe::HeaderTexts& utf8, bool force,
                   std::ostream& err) {
  const std::optional<gxe::HeaderTexts> texts = ConvertTextArguments(utf8, err);
  if (!texts) return kUsageError;

  if (!force && AnythingAt(target)) {
    ReportFailure(err, target,
                  SameFile(source, target) ? "is the source file itself; a copy cannot replace it"
                                           : "already exists; give --force to replace it");
    return kFileFailed;
  }
  gxe::GxeHeader image{};
  if (!LoadGxe(source, image, err)) return kFileFailed;
  switch (gxe::SaveHeaderAs(source, target, image, *texts)) {
    case gxe::SaveAsResult::Saved:
      return kSuccess;
    case gxe::SaveAsResult::CannotOpenSource:
      ReportFailure(err, source, "can no longer be read in full; nothing was written");
      return kFileFailed;
    case gxe::SaveAsResult::CannotCreateTarget:
      // The source is held while the target is created, so the source under
      // any other name cannot be created; say so rather than "held open".
      ReportFailure(err, target,
                    SameFile(source, target) ? "is the source file itself; a copy cannot replace it"
                                             : DescribeCreateFailure(target));
      return kFileFailed;
    case gxe::SaveAsResult::WriteError:
      ReportFailure(err, target, "a read or write failed during the copy; a new target was removed");
      return kFileFailed;
  }
  return kFileFailed;
}

}  // namespace cli
