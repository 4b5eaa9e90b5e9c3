/*
 * Gathers the header image from reads that may come up short, and runs the type test only once it
 * is complete.
 */
#include "shell/header_read.h"

namespace shell {

HeaderRead ReadHeaderImage(const ReadBytes& read, gxe::GxeHeader& image) {
  std::size_t got = 0;
  while (got < gxe::kHeaderImageLength) {
    const std::size_t want = gxe::kHeaderImageLength - got;
    const std::optional<std::size_t> count = read(image.bytes() + got, want);
    // Refusing an oversized count here keeps got from passing the length and want from wrapping.
    if (!count || *count > want) return HeaderRead::ReadFailed;
    if (*count == 0) return HeaderRead::Short;
    got += *count;
  }
  return gxe::PassesTypeTest(image) ? HeaderRead::Ok : HeaderRead::WrongType;
}

}  // namespace shell
