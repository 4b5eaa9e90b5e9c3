#include "cli/hex.h"

namespace cli {

std::string Hex(std::span<const std::uint8_t> bytes, std::string_view separator) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k > 0) out += separator;
    out += kDigits[bytes[k] >> 4];
    out += kDigits[bytes[k] & 0xF];
  }
  return out;
}

}  // namespace cli
