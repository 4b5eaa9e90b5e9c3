#include "cli/numbers.h"

namespace cli {

std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t least, std::uint32_t most) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > most) return std::nullopt;
  }
  if (value < least) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string DescribeBadNumber(std::string_view option, std::string_view text, std::uint32_t least, std::uint32_t most) {
  return std::string(option) + ": \"" + std::string(text) + "\" is not a number from " + std::to_string(least) +
         " to " + std::to_string(most) + ": give decimal digits only";
}

}  // namespace cli
