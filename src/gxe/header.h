// The layout of a GXE file's header, the in-memory header image and the
// rules that turn its fields into texts and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gxe {

// The tag that every GXE file carries in its first four bytes.
inline constexpr std::uint32_t kGxeTypeTag = 108;
// How much of a file the header image holds: the header and icon frame 0.
inline constexpr std::size_t kHeaderImageLength = 1156;
// How much of an existing file Save rewrites: the tag and the three texts.
// Equal to kGxeTypeTag by coincidence of the layout; the two are unrelated.
inline constexpr std::size_t kSavedHeaderLength = 108;
inline constexpr std::size_t kFrame0Offset = 132;
inline constexpr std::size_t kFrameLength = 1024;
inline constexpr unsigned kFrameCountShift = 10;
inline constexpr std::size_t kGameIdWidth = 8;
inline constexpr std::size_t kGameNameWidth = 64;
inline constexpr std::size_t kGameCompanyNameWidth = 32;
inline constexpr std::size_t kUninterpretedWidth = 20;

// A GXE file's bytes 0 to 1155 at their file offsets, nothing between the
// fields. Integers are kept as their little-endian bytes so that the image
// is exactly the file's bytes whatever the host's byte order.
struct GxeHeader {
  std::uint8_t Type_Tag[4];
  std::uint8_t Game_ID[kGameIdWidth];
  std::uint8_t Game_Name[kGameNameWidth];
  std::uint8_t Game_Company_Name[kGameCompanyNameWidth];
  std::uint8_t Uninterpreted[kUninterpretedWidth];
  std::uint8_t Game_Icon_Size[4];
  std::uint8_t Game_Icon[kFrameLength];

  std::uint8_t* bytes() { return Type_Tag; }
  const std::uint8_t* bytes() const { return Type_Tag; }
};

static_assert(sizeof(GxeHeader) == kHeaderImageLength);
static_assert(offsetof(GxeHeader, Game_ID) == 4);
static_assert(offsetof(GxeHeader, Game_Name) == 12);
static_assert(offsetof(GxeHeader, Game_Company_Name) == 76);
static_assert(offsetof(GxeHeader, Uninterpreted) == kSavedHeaderLength);
static_assert(offsetof(GxeHeader, Game_Icon_Size) == 128);
static_assert(offsetof(GxeHeader, Game_Icon) == kFrame0Offset);

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes);
void WriteLittleEndian32(std::uint8_t* bytes, std::uint32_t value);

// The type test: the four tag bytes, read little-endian, equal 108.
bool PassesTypeTest(const std::uint8_t* tagBytes);
inline bool PassesTypeTest(const GxeHeader& image) { return PassesTypeTest(image.Type_Tag); }

// The text of a field: its bytes up to the first zero byte, or all of them.
std::string FieldText(std::span<const std::uint8_t> field);

// Storing a text into a field: the field is zeroed and the text copied to its
// start; only the first field.size() bytes of a longer text are stored.
void StoreText(std::span<std::uint8_t> field, std::string_view text);

// The icon size as an unsigned 32-bit number.
std::uint32_t IconSize(const GxeHeader& image);

// The frame count: the icon size shifted right by 10 bits, unsigned.
constexpr std::uint32_t FrameCount(std::uint32_t iconSize) { return iconSize >> kFrameCountShift; }

// The file offset of frame n, in 64 bits so that every frame can be reached.
constexpr std::uint64_t FrameOffset(std::uint32_t n) {
  return kFrame0Offset + static_cast<std::uint64_t>(kFrameLength) * n;
}

// How many of the frames the icon size counts lie wholly within a file of
// `length` bytes: fewer than the count where the file is cut short or its
// icon size is damaged.
constexpr std::uint32_t FramesInFile(std::uint32_t iconSize, std::uint64_t length) {
  if (length < kFrame0Offset) return 0;
  const std::uint64_t room = (length - kFrame0Offset) / kFrameLength;
  return room < FrameCount(iconSize) ? static_cast<std::uint32_t>(room) : FrameCount(iconSize);
}

}  // namespace gxe
