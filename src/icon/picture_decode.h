// What the picture decoders hand over, and what reading a picture is made of
// above them. Not for callers outside src/icon: they use picture_read.h.
//
// A decoder only turns a file's bytes into pixels as stored: a PNG or BMP as
// one RGBA picture, a GIF as its frames with their place, colour table,
// transparent index and disposal. Putting a GIF's frames together the way
// image viewers show them (GifComposer) is done once, above the decoders, so
// every system shows the same animation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "icon/color_map.h"

namespace icon::decode {

enum class Fault {
  NotAPicture,  // not this format at all
  WrongSize,    // a picture, but not 32 x 32 (width and height say its size)
  Damaged,      // cut short or against the format's rules
  TooLarge,     // more frames or pixels than an icon picture can need
  Unsupported,  // a valid form that holds no picture we can read (a BMP holding a JPEG)
};

struct Failure {
  Fault fault = Fault::Damaged;
  std::string detail;  // what exactly, in plain words
  std::int64_t width = 0, height = 0;
};

// Everything a GIF may ask a decoder to produce in pixels, summed over its
// frames; beyond it the file is refused rather than decoded for minutes.
inline constexpr std::int64_t kMostGifPixels = std::int64_t{64} * 1024 * 1024;

// A whole picture, rows top first, each row left to right.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<RgbaColor> pixels;
};

enum class Disposal {
  Keep,        // 0 (none given) and 1: the frame stays
  Background,  // 2: its rectangle is cleared (to transparent, as browsers do)
  Previous,    // 3: the canvas goes back to what it was before the frame
};

// One frame of a GIF as stored.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  Disposal disposal = Disposal::Keep;
  int transparentIndex = -1;          // -1: none
  std::vector<RgbaColor> table;       // its colour table (local, or else the global one)
  std::vector<std::uint8_t> indices;  // width x height, rows top first (interlacing undone)
};

// Receives a GIF as the decoder reads it: first the logical screen, then each
// frame in turn. Either may answer with a failure, which ends the decoding.
struct GifSink {
  std::function<std::optional<Failure>(int width, int height)> screen;
  std::function<std::optional<Failure>(const GifFrame& frame)> frame;
};

// The decoders. Each gives nullopt on success (the GIF's through its sink),
// else the failure. A picture whose size is not side x side is reported as
// WrongSize before its pixels are decoded.
std::optional<Failure> DecodePng(std::span<const std::uint8_t> bytes, int side, RgbaImage& image);
std::optional<Failure> DecodeBmp(std::span<const std::uint8_t> bytes, int side, RgbaImage& image);
std::optional<Failure> DecodeGif(std::span<const std::uint8_t> bytes, GifSink& sink);

// Puts a GIF's frames together as image viewers show them: the canvas starts
// transparent; each frame is drawn over it at its place, clipped to the
// logical screen, its transparent index leaving the canvas as it is; after
// a frame is shown its disposal applies before the next is drawn.
class GifComposer {
 public:
  GifComposer(int width, int height);

  // Draws the next frame and gives the canvas as shown with it; a failure
  // when a pixel names a colour its table does not have.
  std::optional<Failure> Draw(const GifFrame& frame, std::vector<RgbaColor>& shown);

 private:
  int width_, height_;
  std::vector<RgbaColor> canvas_;
  std::vector<RgbaColor> beforeLast_;  // the canvas before the last frame, when it restores to that
  Disposal lastDisposal_ = Disposal::Keep;
  int lastLeft_ = 0, lastTop_ = 0, lastRight_ = 0, lastBottom_ = 0;  // its rectangle, clipped
};

}  // namespace icon::decode
