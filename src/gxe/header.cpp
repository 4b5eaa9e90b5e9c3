#include "gxe/header.h"

#include <algorithm>
#include <cstring>

namespace gxe {

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteLittleEndian32(std::uint8_t* bytes, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

bool PassesTypeTest(const std::uint8_t* tagBytes) { return ReadLittleEndian32(tagBytes) == kGxeTypeTag; }

std::string FieldText(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

void StoreText(std::span<std::uint8_t> field, std::string_view text) {
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  const std::size_t length = std::min(text.size(), field.size());
  if (length > 0) std::memcpy(field.data(), text.data(), length);
}

std::uint32_t IconSize(const GxeHeader& image) { return ReadLittleEndian32(image.Game_Icon_Size); }

}  // namespace gxe
