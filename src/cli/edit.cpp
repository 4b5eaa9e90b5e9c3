#include "cli/edit.h"

#include <cerrno>

#include "cli/diagnose.h"
#include "cli/load.h"
#include "gxe/fileops.h"
#include "gxe/header.h"
#include "platform/files.h"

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

}  // namespace cli
