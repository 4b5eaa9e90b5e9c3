// Files built into the program: the icon view's placeholder picture and the
// application icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace resources {

extern const std::uint8_t PlaceholderBitmap[];
extern const std::size_t PlaceholderBitmapSize;
extern const std::uint8_t MainIcon[];
extern const std::size_t MainIconSize;

// The 2102-byte bitmap that the icon view shows until a file is loaded.
inline std::span<const std::uint8_t> PlaceholderPicture() { return {PlaceholderBitmap, PlaceholderBitmapSize}; }

// MAINICON: the window and taskbar icon, 32 x 32 in 256 colours.
inline std::span<const std::uint8_t> MainIconImage() { return {MainIcon, MainIconSize}; }

}  // namespace resources
