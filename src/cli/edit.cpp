#include "cli/edit.h"

#include "cli/diagnose.h"
#include "gxe/fileops.h"
#include "gxe/header.h"

namespace cli {
namespace {

// Reads the file's header as the window's Load does, so that the fields the
// command does not name are written back with the bytes they already hold.
// Reports and gives false when the file cannot serve as a GXE file.
bool LoadGxe(const std::string& path, gxe::GxeHeader& image, std::ostream& err) {
  switch (gxe::LoadFile(path, image)) {
    case gxe::LoadResult::CannotOpen:
      ReportFailure(err, path, DescribeOpenFailure(path, false));
      return false;
    case gxe::LoadResult::TooShort:
      ReportFailure(err, path, DescribeTooShort(path));
      return false;
    case gxe::LoadResult::Loaded:
      break;
  }
  if (!gxe::PassesTypeTest(image)) {
    ReportFailure(err, path, DescribeWrongType(image));
    return false;
  }
  return true;
}

}  // namespace

ExitStatus RunSet(const std::string& path, const TextArguments& arguments, std::ostream& err) {
  const std::optional<gxe::HeaderTexts> texts = ConvertTextArguments(arguments, err);
  if (!texts) return kUsageError;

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

ExitStatus RunCopy(const std::string& source, const std::string& target, const TextArguments& arguments, bool force,
                   std::ostream& err) {
  const std::optional<gxe::HeaderTexts> texts = ConvertTextArguments(arguments, err);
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
