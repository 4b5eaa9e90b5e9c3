#include "cli/load.h"

#include "cli/diagnose.h"
#include "cli/status.h"
#include "gxe/fileops.h"

namespace cli {

bool LoadGxe(const std::string& path, gxe::GxeHeader& image, std::ostream& err) {
  switch (gxe::LoadFile(path, image)) {
    case gxe::LoadResult::CannotOpen:
      ReportFailure(err, path, DescribeOpenFailure(path, false));
      return false;
    case gxe::LoadResult::TooShort:
      ReportFailure(err, path, DescribeTooShort(FileLength(path)));
      return false;
    case gxe::LoadResult::Loaded:
      break;
  }
  if (!gxe::PassesTypeTest(image)) {
    ReportFailure(err, path, DescribeWrongType(image.Type_Tag));
    return false;
  }
  return true;
}

}  // namespace cli
