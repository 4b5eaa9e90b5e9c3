/*
 * Recognises a picture by its first bytes, has the matching decoder read it, and returns either
 * its 32 x 32 pictures or a sentence saying why it was refused. PNG and BMP give one picture. A
 * GIF is first checked for completeness, then decoded through a sink that composes each frame and
 * collects the results. Failures from these steps all pass through Refused, which returns no
 * pictures, so a file is taken whole or not at all.
 */
#include "icon/picture_read.h"

#include <cstring>

#include "icon/picture_decode.h"

namespace icon {
namespace {

using decode::Failure;
using decode::Fault;

constexpr int kSide = static_cast<int>(kIconSide);

bool StartsWith(std::span<const std::uint8_t> bytes, const char* signature, std::size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

// Gives the rest of a sentence whose subject, such as a file name, the caller supplies. Damaged
// leaves the switch for the final return, which also covers a value outside the enum.
std::string Reason(const Failure& failure, const char* format) {
  switch (failure.fault) {
    case Fault::NotAPicture:
      return "is not a PNG, BMP or GIF picture";
    case Fault::WrongSize:
      return "is " + std::to_string(failure.width) + " x " + std::to_string(failure.height) +
             " pixels; an icon frame must be 32 x 32 (pictures are not scaled)";
    case Fault::TooLarge:
      return "is a " + std::string(format) + " picture that holds more than an icon can use (" + failure.detail +
             "); it is not decoded";
    case Fault::Unsupported:
      return "is a " + std::string(format) + " picture in a form that is not read (" + failure.detail + ")";
    case Fault::Damaged:
      break;
  }
  return "is a damaged " + std::string(format) + " picture (" + failure.detail + "); nothing was imported";
}

// Copies without checking the length, so callers must make sure there are exactly as many pixels
// as an icon has.
RgbaPicture ToPicture(const std::vector<RgbaColor>& pixels) {
  RgbaPicture picture;
  std::copy(pixels.begin(), pixels.end(), picture.begin());
  return picture;
}

PictureRead Refused(const Failure& failure, const char* format) { return {{}, Reason(failure, format)}; }

// Whether the GIF's blocks run whole from its header to its trailer: every
// table, every chain of sub-blocks complete, and a colour table for every
// frame. Only the framing is walked, not
// the pixel data; decoders differ in how far they carry on past a cut (some
// show what they have), and a cut file must be refused on every system.
std::optional<Failure> CheckGifFraming(std::span<const std::uint8_t> b) {
  const Failure cut{Fault::Damaged, "it is cut short", 0, 0};
  // The signature takes 6 bytes and the logical screen descriptor 7; the flags of the global
  // colour table are byte 10.
  std::size_t at = 13;
  if (b.size() < at) return cut;
  // Size of a colour table in bytes. The top bit says whether there is one, and the low three bits
  // n mean 2^(n+1) colours of 3 bytes: 0x80 gives 6 bytes, 0x87 gives 768.
  const auto table = [](std::uint8_t flags) { return (flags & 0x80) ? std::size_t{3} << ((flags & 7) + 1) : 0; };
  const bool global = table(b[10]) > 0;
  // This may step past the end; the check at the top of the block loop catches it before anything
  // is read.
  at += table(b[10]);
  const auto subBlocks = [&]() -> bool {
    for (;;) {
      if (at >= b.size()) return false;
      const std::size_t size = b[at++];
      if (size == 0) return true;
      // Compared as what is left rather than as at + size. `at` is no larger than b.size() here,
      // so the subtraction cannot wrap.
      if (b.size() - at < size) return false;
      at += size;
    }
  };
  for (;;) {
    if (at >= b.size()) return cut;
    const std::uint8_t kind = b[at++];
    if (kind == 0x3B) return std::nullopt;
    if (kind == 0x21) {
      // An extension has a label byte before its sub-blocks; the label is skipped because its kind
      // makes no difference to the framing.
      if (++at > b.size() || !subBlocks()) return cut;
    } else if (kind == 0x2C) {
      // An image descriptor is 9 bytes: four 16-bit numbers for place and size, then the flags at
      // offset 8 that describe the local colour table.
      if (b.size() - at < 9) return cut;
      const std::size_t local = table(b[at + 8]);
      // Not every decoder copes with a frame that has no colours at all.
      if (!global && local == 0) return Failure{Fault::Damaged, "a frame has no colour table", 0, 0};
      at += 9;
      if (b.size() - at < local + 1) return cut;
      at += local + 1;  // the table, then the smallest code size
      if (!subBlocks()) return cut;
    } else {
      return Failure{Fault::Damaged, "it holds a block of no known kind", 0, 0};
    }
  }
}

// The sink's functions capture the locals by reference, which works because DecodeGif calls them
// before this function returns. The screen function must succeed before the first frame arrives,
// since it creates the composer that the frame function uses.
PictureRead ReadGif(std::span<const std::uint8_t> bytes) {
  if (auto failure = CheckGifFraming(bytes)) return Refused(*failure, "GIF");
  PictureRead read;
  std::optional<decode::GifComposer> composer;
  std::int64_t pixels = 0;
  decode::GifSink sink;
  sink.screen = [&](int width, int height) -> std::optional<Failure> {
    if (width != kSide || height != kSide) return Failure{Fault::WrongSize, {}, width, height};
    composer.emplace(width, height);
    return std::nullopt;
  };
  sink.frame = [&](const decode::GifFrame& frame) -> std::optional<Failure> {
    // One frame more than the limit refuses the whole file; the animation is not shortened to fit.
    if (read.pictures.size() == kMostPictureFrames) {
      return Failure{Fault::TooLarge, "at most " + std::to_string(kMostPictureFrames) + " frames of 32 x 32 are read",
                     0, 0};
    }
    // Counts frames at their stored size, including parts outside the screen, because those are
    // decoded too.
    pixels += static_cast<std::int64_t>(frame.width) * frame.height;
    if (pixels > decode::kMostGifPixels) {
      return Failure{Fault::TooLarge, "its frames hold more than " + std::to_string(decode::kMostGifPixels) + " pixels",
                     0, 0};
    }
    std::vector<RgbaColor> shown;
    if (auto failure = composer->Draw(frame, shown)) return failure;
    read.pictures.push_back(ToPicture(shown));
    return std::nullopt;
  };
  if (auto failure = decode::DecodeGif(bytes, sink)) return Refused(*failure, "GIF");
  if (read.pictures.empty()) return Refused(Failure{Fault::Damaged, "it holds no frame", 0, 0}, "GIF");
  return read;
}

PictureRead ReadSingle(std::span<const std::uint8_t> bytes, const char* format,
                       std::optional<Failure> (*decoder)(std::span<const std::uint8_t>, int, decode::RgbaImage&)) {
  decode::RgbaImage image;
  if (auto failure = decoder(bytes, kSide, image)) return Refused(*failure, format);
  // ToPicture relies on this: the copy has no bounds check, so the pixel count is compared as well
  // as the stated size.
  if (image.width != kSide || image.height != kSide || image.pixels.size() != kFrameLength) {
    return Refused(Failure{Fault::WrongSize, {}, image.width, image.height}, format);
  }
  return {{ToPicture(image.pixels)}, {}};
}

}  // namespace

// The signature alone decides the format. Empty or very short input matches none of them and is
// reported as not a picture; the format name is empty there because that message does not use it.
PictureRead ReadPictures(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return ReadSingle(bytes, "PNG", decode::DecodePng);
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return ReadGif(bytes);
  if (StartsWith(bytes, "BM", 2)) return ReadSingle(bytes, "BMP", decode::DecodeBmp);
  return Refused(Failure{Fault::NotAPicture, {}, 0, 0}, "");
}

}  // namespace icon
