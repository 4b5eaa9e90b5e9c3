#include "icon/palette.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using icon::IconPalette;
using icon::RgbColor;

// The palette must be usable where a constant is needed, e.g. by the
// bitmap file prefix that is built at compile time.
static_assert(IconPalette[224] == RgbColor{255, 0, 0});

struct Sample {
  int index;
  RgbColor color;
};

// Known colours of the icon palette, including the ones where a smoothly
// scaled palette (36, 73, 109, ... or blue 85, 170) would differ.
constexpr Sample kSamples[] = {
    {0, {0, 0, 0}},         {1, {0, 0, 84}},        {3, {0, 0, 255}},
    {28, {0, 255, 0}},      {32, {51, 0, 0}},       {109, {102, 102, 84}},
    {146, {127, 127, 168}}, {224, {255, 0, 0}},     {255, {255, 255, 255}},
};

TEST(IconPalette, KnownColours) {
  for (const auto& s : kSamples) {
    SCOPED_TRACE(s.index);
    const RgbColor c = IconPalette[static_cast<std::size_t>(s.index)];
    EXPECT_EQ(std::tie(c.red, c.green, c.blue), std::tie(s.color.red, s.color.green, s.color.blue));
  }
}

// Walks red, then green, then blue as nested counters: in index order this
// must visit the palette entry by entry, which pins down the bit layout
// RRRGGGBB without repeating the shift-and-mask arithmetic.
TEST(IconPalette, IndexOrderIsRedGreenBlueCounting) {
  const int levels[8] = {0, 51, 84, 102, 127, 168, 204, 255};
  const int blues[4] = {0, 84, 168, 255};
  std::size_t index = 0;
  for (int r : levels)
    for (int g : levels)
      for (int b : blues) {
        SCOPED_TRACE(index);
        ASSERT_LT(index, IconPalette.size());
        EXPECT_EQ(IconPalette[index].red, r);
        EXPECT_EQ(IconPalette[index].green, g);
        EXPECT_EQ(IconPalette[index].blue, b);
        ++index;
      }
  EXPECT_EQ(index, IconPalette.size());
}

TEST(IconPalette, EveryIndexHasItsOwnColour) {
  std::set<std::tuple<int, int, int>> seen;
  for (const auto& c : IconPalette) seen.emplace(c.red, c.green, c.blue);
  EXPECT_EQ(seen.size(), 256u);
}

}  // namespace
