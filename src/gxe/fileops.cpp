#include "gxe/fileops.h"

#include <cstring>

#include "platform/files.h"

namespace gxe {
namespace {

using platform::ScopedFile;
using platform::SeekOrigin;

// Reads the header through a fresh open, which reads from the start. Read
// aside first: a file too short to be a GXE file must not leave the image
// half overwritten.
LoadResult ReadHeader(const ScopedFile& file, GxeHeader& image) {
  if (!file.valid()) return LoadResult::CannotOpen;
  GxeHeader read{};
  const std::int64_t got = platform::Read(file.get(), read.bytes(), kHeaderImageLength);
  // A read that fails is no sign of a short file: the file could not be read.
  if (got < 0) return LoadResult::CannotOpen;
  if (got != static_cast<std::int64_t>(kHeaderImageLength)) return LoadResult::TooShort;
  image = read;
  return LoadResult::Loaded;
}

}  // namespace

LoadResult LoadFile(const std::string& path, GxeHeader& image) {
  return ReadHeader(ScopedFile(platform::OpenRead(path)), image);
}

LoadResult PeekFile(const std::string& path, GxeHeader& image, std::int64_t& length) {
  std::int64_t known = -1;
  const ScopedFile file(platform::OpenReadShared(path, known));
  length = file.valid() ? known : -1;
  if (!file.valid()) return LoadResult::CannotOpen;
  if (known < static_cast<std::int64_t>(kHeaderImageLength)) return LoadResult::TooShort;
  // The length is known, so only the fields are read: a listing of many
  // files moves a ninth of the bytes.
  std::uint8_t fields[kFrame0Offset];
  const std::int64_t got = platform::Read(file.get(), fields, sizeof fields);
  if (got < 0) return LoadResult::CannotOpen;
  if (got != static_cast<std::int64_t>(sizeof fields)) return LoadResult::TooShort;  // cut short meanwhile
  std::memcpy(image.bytes(), fields, sizeof fields);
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

namespace {

// Gives a field that no text names the bytes the file holds, where the file
// holds the whole field.
template <std::size_t N>
void KeepUnnamed(const std::optional<std::string>& text, std::uint8_t (&field)[N], const std::uint8_t (&fromFile)[N],
                 const std::uint8_t* fileStart, std::int64_t fileBytes) {
  const auto end = static_cast<std::int64_t>(fromFile - fileStart) + static_cast<std::int64_t>(N);
  if (!text && fileBytes >= end) std::memcpy(field, fromFile, N);
}

}  // namespace

SaveResult SaveHeader(const std::string& target, GxeHeader& image, const HeaderTexts& texts) {
  ScopedFile file(platform::OpenReadWrite(target));
  GxeHeader current{};
  const std::int64_t got = platform::Read(file.get(), current.bytes(), kSavedHeaderLength);
  if (got < 4 || !PassesTypeTest(current.Type_Tag)) return SaveResult::IncorrectFileType;
  std::memcpy(image.Type_Tag, current.Type_Tag, sizeof image.Type_Tag);
  KeepUnnamed(texts.id, image.Game_ID, current.Game_ID, current.bytes(), got);
  KeepUnnamed(texts.name, image.Game_Name, current.Game_Name, current.bytes(), got);
  KeepUnnamed(texts.companyName, image.Game_Company_Name, current.Game_Company_Name, current.bytes(), got);
  StoreFields(image, texts);
  // Room first (the file-size limit, a hole on a full disk): a write that
  // cannot be made whole is refused before any of its bytes lands.
  if (!platform::Reserve(file.get(), 0, kSavedHeaderLength) || platform::Seek(file.get(), 0, SeekOrigin::Begin) != 0 ||
      platform::Write(file.get(), image.bytes(), kSavedHeaderLength) != static_cast<std::int64_t>(kSavedHeaderLength) ||
      !platform::Sync(file.get())) {
    return SaveResult::WriteError;
  }
  return SaveResult::Saved;
}

SaveAsResult SaveHeaderAs(const std::string& source, const std::string& target, GxeHeader& image,
                          const HeaderTexts& texts, platform::PlaceMode mode) {
  StoreFields(image, texts);

  // The source stays open, and so held, until the copy is in place: its
  // header and its rest come through this one open, and replacing it under
  // any name is refused since it is held.
  ScopedFile in(platform::OpenRead(source));
  if (!in.valid()) return SaveAsResult::CannotOpenSource;
  const std::int64_t length = platform::Seek(in.get(), 0, SeekOrigin::End);
  if (length < static_cast<std::int64_t>(kHeaderImageLength)) return SaveAsResult::CannotOpenSource;
  // The header up to frame 0 as the source holds it now, with the texts
  // stored; frame 0 and all that follows are copied from the source itself,
  // so the copy never carries another frame that happened to be on view.
  const auto frame0 = static_cast<std::int64_t>(kFrame0Offset);
  GxeHeader header{};
  if (platform::Seek(in.get(), 0, SeekOrigin::Begin) != 0 || platform::Read(in.get(), header.bytes(), frame0) != frame0 ||
      !PassesTypeTest(header)) {
    return SaveAsResult::CannotOpenSource;
  }
  StoreFields(header, texts);

  const platform::WholeFileResult written =
      platform::WriteWholeFile(target, mode, [&](platform::FileHandle out) {
        return platform::Write(out, header.bytes(), frame0) == frame0 &&
               platform::CopyBytes(in.get(), out, length - frame0) == length - frame0;
      });
  switch (written) {
    case platform::WholeFileResult::Written: return SaveAsResult::Saved;
    case platform::WholeFileResult::TargetExists: return SaveAsResult::TargetExists;
    case platform::WholeFileResult::CannotCreate: return SaveAsResult::CannotCreateTarget;
    case platform::WholeFileResult::WriteError: break;
  }
  return SaveAsResult::WriteError;
}

}  // namespace gxe
