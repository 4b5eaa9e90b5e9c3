// What the shell extension's handlers take from a file: the header image,
// read through the stream Explorer hands them, and nothing more. These
// handlers run inside Explorer, so this part trusts nothing the stream says:
// it asks for the 1156 bytes of the header image and no byte beyond them,
// takes no more than it asked for, and says why it refused. Portable C++, so
// that the fuzz targets on Linux run the very code Explorer calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "gxe/header.h"

namespace shell {

enum class HeaderRead {
  Ok,
  Short,       // the stream ended before the header image did
  ReadFailed,  // a read failed, or claimed more bytes than it was asked for
  WrongType,   // the header image fails the type test
};

// One read of the stream: up to `want` bytes into `into`. Gives how many it
// read (0 at the end of the stream), or nothing when the read failed.
using ReadBytes = std::function<std::optional<std::size_t>(std::uint8_t* into, std::size_t want)>;

// Fills `image` from the stream's next 1156 bytes, in as many reads as the
// stream needs, each asking only for the bytes still missing.
HeaderRead ReadHeaderImage(const ReadBytes& read, gxe::GxeHeader& image);

}  // namespace shell
