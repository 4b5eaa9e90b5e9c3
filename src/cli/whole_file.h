// Writing a whole small file that replaces whatever the name held.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cli {

// Puts bytes at path as one whole file: at every moment the name holds the
// old file (or nothing) or the complete new one. An existing file at path is
// replaced. Gives false, leaving the name as it was, on any failure.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace cli
