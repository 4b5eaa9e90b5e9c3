// Reading the pictures an icon import takes: PNG, BMP and GIF files, each
// picture (each frame of an animated GIF) 32 x 32 pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "icon/color_map.h"

namespace cli {

// The largest image file read; an icon's pictures are a few kilobytes, so a
// bigger file is a mistake, not something to load into memory.
inline constexpr std::int64_t kLargestImageFile = 16 * 1024 * 1024;

// The file's pictures in order (one for PNG and BMP, every frame for a GIF),
// or std::nullopt with the reason set: the file cannot be read, is too big, is
// no picture in one of the three forms or is damaged, or is not 32 x 32 (its
// size is named then).
std::optional<std::vector<icon::RgbaPicture>> ReadIconPictures(const std::string& path, std::string& reason);

}  // namespace cli
