// The fixed 256-colour palette in which every icon index is shown.
//
// An index is read as the bits RRRGGGBB. Red and green pick from eight
// levels that are deliberately not evenly spaced, blue from four; the
// levels are those the icons were drawn against, so a "nicer" scaled set
// (0, 36, 73, ... or 85, 170) would show every icon in the wrong colours.
// GXE files carry no palette of their own and nothing ever changes this one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace icon {

struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  constexpr bool operator==(const RgbColor&) const = default;
};

inline constexpr std::size_t kPaletteSize = 256;

// Levels for the three red and the three green bits.
inline constexpr std::array<std::uint8_t, 8> kRedGreenLevels{0, 51, 84, 102, 127, 168, 204, 255};
// Levels for the two blue bits.
inline constexpr std::array<std::uint8_t, 4> kBlueLevels{0, 84, 168, 255};

// The colour that index RRRGGGBB stands for.
constexpr RgbColor PaletteColor(std::uint8_t index) {
  return RgbColor{kRedGreenLevels[index >> 5], kRedGreenLevels[(index >> 2) & 7], kBlueLevels[index & 3]};
}

namespace detail {
constexpr std::array<RgbColor, kPaletteSize> MakeIconPalette() {
  std::array<RgbColor, kPaletteSize> palette{};
  for (std::size_t i = 0; i < kPaletteSize; ++i) palette[i] = PaletteColor(static_cast<std::uint8_t>(i));
  return palette;
}
}  // namespace detail

// Entry i is the colour of icon index i. Built at compile time from the rule
// above, so the table cannot drift from it.
inline constexpr std::array<RgbColor, kPaletteSize> IconPalette = detail::MakeIconPalette();

}  // namespace icon
