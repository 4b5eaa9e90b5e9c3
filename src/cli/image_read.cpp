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

namespace cli {
namespace {

// stb_image grows one block for all of an animated GIF's frames as it goes,
// so a small file of many tiny frames could ask for gigabytes. Every block
// it asks for goes through here and is refused beyond room for 1024 frames
// (4 MiB; icons animate a handful), which makes the decode fail instead.
constexpr std::size_t kLargestDecodeBlock = std::size_t{1024} * 4 * icon::kFrameLength;
bool decodeBlockRefused = false;

void* BoundedRealloc(void* block, std::size_t size) {
  if (size > kLargestDecodeBlock) {
    decodeBlockRefused = true;
    return nullptr;
  }
  return std::realloc(block, size);
}

}  // namespace
}  // namespace cli

#define STBI_MALLOC(size) cli::BoundedRealloc(nullptr, size)
#define STBI_REALLOC(block, size) cli::BoundedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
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
  decodeBlockRefused = false;
  std::unique_ptr<stbi_uc, StbFree> pixels;
  if (length >= 6 && std::memcmp(data, "GIF8", 4) == 0) {
    // No frame delays asked for: the icon keeps its own timing. (When a
    // decode runs out of memory stb frees the delays without saying so, so
    // taking them would also mean freeing them twice.)
    pixels.reset(stbi_load_gif_from_memory(data, length, nullptr, &width, &height, &frames, &components, 4));
  } else {
    pixels.reset(stbi_load_from_memory(data, length, &width, &height, &components, 4));
  }
  if (!pixels) {
    reason = decodeBlockRefused
                 ? "holds more than can be decoded at once (at most " +
                       std::to_string(kLargestDecodeBlock / (4 * icon::kFrameLength)) + " frames of 32 x 32)"
                 : "cannot be decoded (" + FailureReason() + ")";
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
