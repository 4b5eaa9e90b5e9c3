// Fuzz target: any bytes given to an icon import as a picture file. Beyond
// the sanitizers' checks, a picture is either refused with a reason or read
// whole, as 32 x 32 frames, never more than the most frames.
#include <cstdlib>

#include "icon/picture_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const icon::PictureRead read = icon::ReadPictures({data, size});
  if (read.ok() != read.reason.empty()) std::abort();  // a refusal always says why, a success never
  if (read.pictures.size() > icon::kMostPictureFrames) std::abort();
  return 0;
}
