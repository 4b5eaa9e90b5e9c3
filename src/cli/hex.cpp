#include "cli/hex.h"

#include <algorithm>

namespace cli {

std::string Hex(std::span<const std::uint8_t> bytes, std::string_view separator) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (bytes.empty()) return {};
  // Written straight into a string of the final size: a JSON listing of many
  // files gives every field's bytes in hex.
  std::string out(bytes.size() * 2 + (bytes.size() - 1) * separator.size(), '\0');
  char* to = out.data();
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k > 0) to = std::copy(separator.begin(), separator.end(), to);
    *to++ = kDigits[bytes[k] >> 4];
    *to++ = kDigits[bytes[k] & 0xF];
  }
  return out;
}

}  // namespace cli
