// The picture file is read through the platform's exclusive open like every
// other file Varnick reads, then decoded from memory by icon::ReadPictures.
#include "cli/image_read.h"

#include "cli/diagnose.h"
#include "icon/picture_read.h"
#include "platform/files.h"

namespace cli {
namespace {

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

}  // namespace

std::optional<std::vector<icon::RgbaPicture>> ReadIconPictures(const std::string& path, std::string& reason) {
  const auto bytes = ReadWholeFile(path, reason);
  if (!bytes) return std::nullopt;
  icon::PictureRead read = icon::ReadPictures(*bytes);
  if (!read.ok()) {
    reason = std::move(read.reason);
    return std::nullopt;
  }
  return std::move(read.pictures);
}

}  // namespace cli
