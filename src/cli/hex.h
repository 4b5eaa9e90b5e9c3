// Bytes as hexadecimal, for listings and messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// Two lower-case digits a byte, with separator between bytes: {0x6C, 0, 0, 0}
// gives "6c000000", or "6c 00 00 00" with separator " ".
std::string Hex(std::span<const std::uint8_t> bytes, std::string_view separator = {});

}  // namespace cli
