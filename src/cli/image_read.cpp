// The one place stb_image is compiled. It is restricted to the three forms an
// icon arrives in, and reads only from memory: the file itself is read
// through the platform's exclusive open like every other file Varnick reads.
#include "cli/image_read.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/diagnose.h"
#include "platform/files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace cli {
namespace {

constexpr int kSide = static_cast<int>(icon::kIconSide);

std::string FailureReason() {
  const char* why = stbi_failure_reason();
  return why ? why : "unknown reason";
}

struct StbFree {
  void operator()(void* pixels) const { stbi_image_free(pixels); }
};

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::string& reason) {
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) {
    reason = DescribeOpenFailure(path, false);
    return std::nullopt;
  }
  const std::int64_t length = platform::Seek(file.get(), 0, platform::SeekOrigin::End);
  if (length < 0 || platform::Seek(file.get(), 0, platform::SeekOrigin::Begin) != 0) {
    reason = "cannot be read";
    return std::nullopt;
  }
  if (length > kLargestImageFile) {
    reason = "is " + std::to_string(length) + " bytes; an icon picture of more than " +
             std::to_string(kLargestImageFile) + " bytes is not read";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (platform::Read(file.get(), bytes.data(), length) != length) {
    reason = "cannot be read in full";
    return std::nullopt;
  }
  return bytes;
}

// Copies `count` 32 x 32 RGBA pictures that lie back to back.
std::vector<icon::RgbaPicture> Pictures(const std::uint8_t* rgba, int count) {
  std::vector<icon::RgbaPicture> pictures(static_cast<std::size_t>(count));
  for (icon::RgbaPicture& picture : pictures) {
    for (icon::RgbaColor& pixel : picture) {
      pixel = {rgba[0], rgba[1], rgba[2], rgba[3]};
      rgba += 4;
    }
  }
  return pictures;
}

}  // namespace

std::optional<std::vector<icon::RgbaPicture>> ReadIconPictures(const std::string& path, std::string& reason) {
  const auto bytes = ReadWholeFile(path, reason);
  if (!bytes) return std::nullopt;
  const auto* data = bytes->data();
  const int length = static_cast<int>(bytes->size());

  // The size first, from the headers alone, so that a picture of the wrong
  // size is named as such without being decoded.
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &components)) {
    reason = "is not a PNG, BMP or GIF picture that can be read (" + FailureReason() + ")";
    return std::nullopt;
  }
  if (width != kSide || height != kSide) {
    reason = "is " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels; an icon frame must be 32 x 32 (pictures are not scaled)";
    return std::nullopt;
  }

  int frames = 1;
  std::unique_ptr<stbi_uc, StbFree> pixels;
  if (length >= 6 && std::memcmp(data, "GIF8", 4) == 0) {
    int* delays = nullptr;
    pixels.reset(stbi_load_gif_from_memory(data, length, &delays, &width, &height, &frames, &components, 4));
    stbi_image_free(delays);
  } else {
    pixels.reset(stbi_load_from_memory(data, length, &width, &height, &components, 4));
  }
  if (!pixels) {
    reason = "cannot be decoded (" + FailureReason() + ")";
    return std::nullopt;
  }
  if (width != kSide || height != kSide || frames < 1) {
    reason = "is " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels; an icon frame must be 32 x 32 (pictures are not scaled)";
    return std::nullopt;
  }
  return Pictures(pixels.get(), frames);
}

}  // namespace cli
