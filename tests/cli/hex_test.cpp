// Bytes as hexadecimal: the JSON listing's "bytes" and the tags in messages.
#include <gtest/gtest.h>

#include <string>

#include "cli/hex.h"
#include "run_cli.h"

namespace cli {
namespace {

// Runs Hex over a table of cases, each pairing bytes and a separator with the exact text expected,
// through one parameterised test that the table at the end feeds.
struct HexCase {
  const char* name;
  testing_support::Bytes bytes;
  std::string separator;
  std::string expected;
};

class HexFormat : public testing::TestWithParam<HexCase> {};

TEST_P(HexFormat, GivesTwoLowerCaseDigitsAByte) {
  const HexCase& c = GetParam();
  EXPECT_EQ(Hex(c.bytes, c.separator), c.expected);
}

// The separator goes between bytes only, so no byte or a single one shows none. 0x0A must keep its
// leading zero, giving "0a" and not "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, HexFormat,
    testing::Values(HexCase{"Nothing", {}, " ", ""},
                    HexCase{"OneByteHasNoSeparator", {0x0A}, " ", "0a"},
                    HexCase{"TagRunTogether", {0x6C, 0x00, 0x00, 0x00}, "", "6c000000"},
                    HexCase{"TagSpaced", {0x6C, 0x00, 0x00, 0x00}, " ", "6c 00 00 00"},
                    HexCase{"EveryDigit", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "", "0123456789abcdef"},
                    HexCase{"LongerSeparator", {0xFF, 0x80}, ", ", "ff, 80"}),
    [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli
