#include "cli/edit.h"

#include "cli/diagnose.h"
#include "cli/load.h"
#include "cli/new_file.h"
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
      ReportFailure(err, path, DescribeSaveRefusal(path));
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

  gxe::GxeHeader image{};
  if (!LoadGxe(source, image, err)) return kFileFailed;
  // Where nothing is at the target, the target is made new here, so that
  // without --force a file that appears there at any moment is refused rather
  // than emptied by SaveHeaderAs. A copy that then fails removes it again.
  NewFile made;
  switch (made.Make(target)) {
    case NewFile::Outcome::Made:
      break;
    case NewFile::Outcome::AlreadyThere:
      if (force) break;
      ReportFailure(err, target,
                    SameFile(source, target) ? "is the source file itself; a copy cannot replace it"
                                             : "already exists; give --force to replace it");
      return kFileFailed;
    case NewFile::Outcome::Failed:
      ReportFailure(err, target, DescribeCreateFailure(target));
      return kFileFailed;
  }
  const gxe::SaveAsResult result = gxe::SaveHeaderAs(source, target, image, *texts);
  if (result == gxe::SaveAsResult::Saved) {
    made.Keep();
    return kSuccess;
  }
  made.Discard();
  switch (result) {
    case gxe::SaveAsResult::CannotOpenSource:
      ReportFailure(err, source, "can no longer be read in full; nothing was written");
      break;
    case gxe::SaveAsResult::CannotCreateTarget:
      // The source is held while the target is created, so the source under
      // any other name cannot be created; say so rather than "held open".
      ReportFailure(err, target,
                    SameFile(source, target) ? "is the source file itself; a copy cannot replace it"
                                             : DescribeCreateFailure(target));
      break;
    case gxe::SaveAsResult::WriteError:
      // A target that was there before has been emptied and holds part of
      // the copy; one made for the copy is gone again.
      ReportFailure(err, target,
                    AnythingAt(target) ? "a read or write failed during the copy; the target holds only part of it"
                                       : "a read or write failed during the copy; no target was left");
      break;
    case gxe::SaveAsResult::Saved:
      break;
  }
  return kFileFailed;
}

}  // namespace cli
