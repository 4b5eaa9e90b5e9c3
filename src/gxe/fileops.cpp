#include "gxe/fileops.h"

#include <cstring>

#include "platform/files.h"

namespace gxe {
namespace {

using platform::ScopedFile;
using platform::SeekOrigin;

}  // namespace

LoadResult LoadFile(const std::string& path, GxeHeader& image) {
  ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return LoadResult::CannotOpen;
  // Read aside first: a file too short to be a GXE file must not leave the
  // image half overwritten.
  GxeHeader read{};
  if (platform::Read(file.get(), read.bytes(), kHeaderImageLength) != static_cast<std::int64_t>(kHeaderImageLength)) {
    return LoadResult::TooShort;
  }
  image = read;
  return LoadResult::Loaded;
}

FrameReadResult ReadIconFrame(const std::string& path, std::uint32_t n, GxeHeader& image) {
  ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) return FrameReadResult::CannotOpen;
  const auto offset = static_cast<std::int64_t>(FrameOffset(n));
  std::uint8_t frame[kFrameLength];
  if (platform::Seek(file.get(), offset, SeekOrigin::Begin) != offset ||
      platform::Read(file.get(), frame, kFrameLength) != static_cast<std::int64_t>(kFrameLength)) {
    return FrameReadResult::BeyondEnd;
  }
  std::memcpy(image.Game_Icon, frame, kFrameLength);
  return FrameReadResult::Read;
}

void StoreFields(GxeHeader& image, const HeaderTexts& texts) {
  if (texts.id) StoreText(image.Game_ID, *texts.id);
  if (texts.name) StoreText(image.Game_Name, *texts.name);
  if (texts.companyName) StoreText(image.Game_Company_Name, *texts.companyName);
}

SaveResult SaveHeader(const std::string& target, GxeHeader& image, const HeaderTexts& texts) {
  ScopedFile file(platform::OpenReadWrite(target));
  std::uint8_t tag[4];
  if (platform::Read(file.get(), tag, sizeof tag) != static_cast<std::int64_t>(sizeof tag) || !PassesTypeTest(tag)) {
    return SaveResult::IncorrectFileType;
  }
  WriteLittleEndian32(image.Type_Tag, ReadLittleEndian32(tag));
  StoreFields(image, texts);
  if (platform::Seek(file.get(), 0, SeekOrigin::Begin) != 0 ||
      platform::Write(file.get(), image.bytes(), kSavedHeaderLength) != static_cast<std::int64_t>(kSavedHeaderLength)) {
    return SaveResult::WriteError;
  }
  return SaveResult::Saved;
}

SaveAsResult SaveHeaderAs(const std::string& source, const std::string& target, GxeHeader& image,
                          const HeaderTexts& texts) {
  StoreFields(image, texts);

  // The source stays open, and so held, until the copy is done: creating the
  // target then fails whenever it is the source under any name.
  ScopedFile in(platform::OpenRead(source));
  if (!in.valid()) return SaveAsResult::CannotOpenSource;
  const std::int64_t length = platform::Seek(in.get(), 0, SeekOrigin::End);
  if (length < static_cast<std::int64_t>(kHeaderImageLength)) return SaveAsResult::CannotOpenSource;

  bool createdNew = false;
  ScopedFile out(platform::Create(target, &createdNew));
  if (!out.valid()) return SaveAsResult::CannotCreateTarget;

  // The header comes from the image up to frame 0; frame 0 and all that
  // follows come from the source itself, so the copy never carries another
  // frame that happened to be on view.
  const auto frame0 = static_cast<std::int64_t>(kFrame0Offset);
  const bool copied = platform::Write(out.get(), image.bytes(), frame0) == frame0 &&
                      platform::Seek(in.get(), frame0, SeekOrigin::Begin) == frame0 &&
                      platform::CopyBytes(in.get(), out.get(), length - frame0) == length - frame0;
  out.close();
  if (!copied) {
    if (createdNew) platform::Remove(target);
    return SaveAsResult::WriteError;
  }
  return SaveAsResult::Saved;
}

}  // namespace gxe
