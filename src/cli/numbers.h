// The one rule for every number on the command line: plain decimal digits.
// "010" is ten (never octal), and "0x10", "+1", " 1", "1 " or "" are no
// numbers, so a script's typo is refused instead of read as something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The value of text, when it is decimal digits only and lies from least to
// most; else std::nullopt.
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t least, std::uint32_t most);

// The usage error for an option whose value ParseDecimal refused, e.g.
// `--size: "0x80" is not a number: give decimal digits only, from 1 to 4096`.
std::string DescribeBadNumber(std::string_view option, std::string_view text, std::uint32_t least, std::uint32_t most);

}  // namespace cli
