// PNG through libspng and GIF through giflib: both small C libraries kept up
// for untrusted input (fuzzed continuously, with Debian's security fixes),
// which read from memory and allocate only what the headers, checked first,
// allow.
#include <gif_lib.h>
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "icon/picture_decode.h"

namespace icon::decode {
namespace {

Failure Damaged(std::string detail) { return Failure{Fault::Damaged, std::move(detail), 0, 0}; }

// ---- PNG ----------------------------------------------------------------

struct SpngFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Ancillary chunks (text, colour profiles) are of no use to an icon; their
// size is bounded so that a file cannot make the decoder hold much.
constexpr std::size_t kLargestChunk = 1024 * 1024;
// The bound on all stored chunks together, enough for four of the largest size.
constexpr std::size_t kChunkCache = 4 * 1024 * 1024;

Failure SpngFailure(int error) { return Damaged(spng_strerror(error)); }

// ---- GIF ----------------------------------------------------------------

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Copies at most what is left and returns that number. A short count is how giflib learns that the
// data has ended, which GifFailure then reports as a file cut short. Since at moves only by n, it
// cannot pass the end and left cannot wrap.
int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t left = source->bytes.size() - source->at;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  const std::size_t n = std::min(left, static_cast<std::size_t>(count < 0 ? 0 : count));
  std::memcpy(into, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

Failure GifFailure(int error) {
  if (error == D_GIF_ERR_NOT_GIF_FILE) return Failure{Fault::NotAPicture, {}, 0, 0};
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) return Damaged("it is cut short");
  const char* words = GifErrorString(error);
  // giflib returns null for a code it has no words for, and a string must not be built from null.
  return Damaged(words ? words : "giflib error " + std::to_string(error));
}

// Copies the colours, because giflib owns the map and may release a frame's map when it reads the
// next one. A missing map gives an empty table, which DecodeGif refuses if a frame depends on it.
std::vector<RgbaColor> Table(const ColorMapObject* map) {
  std::vector<RgbaColor> table;
  if (!map || !map->Colors) return table;
  for (int k = 0; k < map->ColorCount; ++k) {
    table.push_back(RgbaColor{map->Colors[k].Red, map->Colors[k].Green, map->Colors[k].Blue, 255});
  }
  return table;
}

// The order in which an interlaced frame's rows arrive.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  }
  return rows;
}

}  // namespace

// Writes to image after all decoding has succeeded, so a failure leaves it as it was.
std::optional<Failure> DecodePng(std::span<const std::uint8_t> bytes, int side, RgbaImage& image) {
  std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
  if (!context) return Damaged("out of memory");
  // The limits must be in place before the first call that reads chunks, which is the header query
  // below.
  spng_set_chunk_limits(context.get(), kLargestChunk, kChunkCache);
  if (int error = spng_set_png_buffer(context.get(), bytes.data(), bytes.size())) return SpngFailure(error);
  spng_ihdr header{};
  if (int error = spng_get_ihdr(context.get(), &header)) return SpngFailure(error);
  // Refuses a wrong size before the pixel buffer is allocated, so a header cannot ask for a large
  // one.
  if (header.width != static_cast<std::uint32_t>(side) || header.height != static_cast<std::uint32_t>(side)) {
    return Failure{Fault::WrongSize, {}, header.width, header.height};
  }
  std::size_t length = 0;
  if (int error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &length)) return SpngFailure(error);
  // The copy loop below reads four bytes per pixel and sizes the image from length, so both depend
  // on this equality.
  if (length != static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4) {
    return Damaged("its decoded size does not match its header");
  }
  std::vector<std::uint8_t> rgba(length);
  // Transparency (tRNS) counts; gamma and colour profiles do not, as in the
  // bitmaps the icon is exported to.
  if (int error = spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
    return SpngFailure(error);
  }
  // The rest of the file up to its end chunk must be whole too.
  if (int error = spng_decode_chunks(context.get())) return SpngFailure(error);
  image.width = side;
  image.height = side;
  image.pixels.resize(length / 4);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    image.pixels[k] = RgbaColor{rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2], rgba[4 * k + 3]};
  }
  return std::nullopt;
}

// Calls sink.screen once and then sink.frame for each frame in file order. A failure from either
// stops the reading, and frames already handed over stay with the sink. The end record is the one
// successful way out, so a file without frames succeeds too.
std::optional<Failure> DecodeGif(std::span<const std::uint8_t> bytes, GifSink& sink) {
  Source source{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, ReadGifBytes, &error));
  if (!gif) return GifFailure(error);
  if (auto failure = sink.screen(gif->SWidth, gif->SHeight)) return failure;
  const std::vector<RgbaColor> global = Table(gif->SColorMap);

  // Lives outside the loop because a control block arrives as a record of its own, before the
  // image it describes.
  GifFrame frame;
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return GifFailure(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return GifFailure(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control{};
        // The first byte of an extension block is its length and the data follows it.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) {
          return Damaged("a frame's control block has the wrong length");
        }
        // Keep also covers files that state no disposal and values that have no meaning.
        frame.disposal = control.DisposalMode == DISPOSE_BACKGROUND ? Disposal::Background
                         : control.DisposalMode == DISPOSE_PREVIOUS ? Disposal::Previous
                                                                    : Disposal::Keep;
        // giflib gives -1 here when the block names no transparent colour.
        frame.transparentIndex = control.TransparentColor;
      }
      // The remaining sub-blocks must be read up to the null that ends them, or the next record
      // type would be read from the middle of the extension. This is also how extensions of other
      // kinds are skipped.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return GifFailure(gif->Error);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return Damaged("it holds a block of no known kind");
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return GifFailure(gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) {
      return Damaged("a frame of " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) + " pixels");
    }
    // Sides go up to 65535, whose square does not fit in an int, so the product is taken in 64
    // bits. The limit is applied before indices is sized.
    const std::int64_t area = static_cast<std::int64_t>(desc.Width) * desc.Height;
    if (area > kMostGifPixels) {
      return Failure{Fault::TooLarge,
                     "a frame of " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) + " pixels", 0,
                     0};
    }
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.table = desc.ColorMap ? Table(desc.ColorMap) : global;
    if (frame.table.empty()) return Damaged("a frame has no colour table");
    frame.indices.assign(static_cast<std::size_t>(area), 0);
    line.resize(static_cast<std::size_t>(desc.Width));
    // giflib hands out lines in the order they are stored, so y decides where each belongs: in an
    // interlaced frame of 10 rows the second line goes to row 8.
    for (const int y : RowOrder(desc.Height, desc.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return GifFailure(gif->Error);
      std::copy(line.begin(), line.end(),
                frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * desc.Width);
    }
    if (auto failure = sink.frame(frame)) return failure;
    // A control block belongs to the one frame after it.
    frame = GifFrame{};
  }
}

}  // namespace icon::decode
