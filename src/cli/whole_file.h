// Writing a whole small file that replaces whatever the name held.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cli {

enum class WholeFileResult {
  Written,
  CannotCreate,  // the new file could not be begun (or the old one held); errno says why
  WriteError,    // it could not be written, synced or put in place; errno says why
};

// Puts bytes at path as one whole file: at every moment the name holds the
// old file (or nothing) or the complete new one. An existing file at path is
// replaced. On any failure the name stays as it was.
WholeFileResult WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace cli
