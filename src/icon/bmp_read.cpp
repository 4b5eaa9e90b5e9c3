// A strict reader of the Windows bitmap file form. It reads every form that
// holds a picture of its own (the OS/2 and Windows 3 headers and the V2 to V5
// ones; 1, 4 and 8 bits with a colour table, 16, 24 and 32 bits, RLE4, RLE8
// and bit fields; bottom-up and top-down) and refuses anything that lies
// outside the file, contradicts itself, or stops before the picture ends.
#include <bit>

#include "icon/picture_decode.h"

namespace icon::decode {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;

// Reads two bytes, low one first, so 0x28 0x01 gives 0x0128. It checks no bounds: the caller must
// already know that at + 1 lies inside b.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

Failure Damaged(std::string detail) { return Failure{Fault::Damaged, std::move(detail), 0, 0}; }

// One channel of a bit-field pixel, widened to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Splits a mask into the start and length of its run of bits: 0x7C00 gives shift 10 and 5 bits.
  // A broken run gives nullopt: 0xF0F0 shifted by 4 is 0xF0F, while 8 bits in a row would be 0xFF.
  static std::optional<Channel> From(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    // An empty mask counts as an absent channel. It must leave here, because with 0 bits the check
    // below would shift by 32, which is undefined.
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // The set bits must be one run: anything else is no colour channel.
    if ((mask >> c.shift) != (std::uint32_t{0xFFFFFFFF} >> (32 - c.bits))) return std::nullopt;
    return c;
  }

  // Scales the channel to 0..255 with rounding, so that its largest value gives exactly 255. With
  // 5 bits, top is 31 and a value of 16 becomes (16 * 255 + 15) / 31 = 132. The product needs 64
  // bits because a wide channel times 255 overflows 32.
  std::uint8_t Of(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t top = bits == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + top / 2) / top);
  }
};

// The header facts that the pixel readers work from. Above 8 bits per pixel tableEntries stays 0,
// and tableAt then just marks where the headers and masks end.
struct Layout {
  std::int64_t width = 0, height = 0;  // height as stored: negative is top-down
  std::uint32_t bits = 0, compression = kRgb;
  std::size_t tableAt = 0, tableEntries = 0, entrySize = 4;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool hasAlphaMask = false;
};

// Checks the file's length before reading the fields behind it. On success the whole colour table
// lies inside b, but pixelsAt is handed back as stored and is checked later by DecodeBmp and the
// pixel readers.
std::optional<Failure> ReadLayout(std::span<const std::uint8_t> b, Layout& l, std::uint32_t& pixelsAt) {
  if (b.size() < 18) return Damaged("it ends inside its file header");
  pixelsAt = U32(b, 10);
  const std::uint32_t headerSize = U32(b, 14);
  std::size_t afterHeader = 14 + static_cast<std::size_t>(headerSize);
  if (headerSize == 12) {
    if (b.size() < 26) return Damaged("it ends inside its picture header");
    // These fields are 16 bits without a sign, so a picture with this header is bottom-up.
    l.width = U16(b, 18);
    l.height = U16(b, 20);
    if (U16(b, 22) != 1) return Damaged("its plane count is not 1");
    l.bits = U16(b, 24);
    l.entrySize = 3;
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24) {
      return Damaged(std::to_string(l.bits) + " bits per pixel is not a valid depth");
    }
    // This form has no count of used colours, so the table has its full length: 16 entries of 3
    // bytes at 4 bits per pixel.
    if (l.bits <= 8) l.tableEntries = std::size_t{1} << l.bits;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    if (b.size() < afterHeader) return Damaged("it ends inside its picture header");
    // The casts bring back the sign: a stored height of 0xFFFFFFE0 becomes -32, a top-down picture
    // of 32 rows.
    l.width = static_cast<std::int32_t>(U32(b, 18));
    l.height = static_cast<std::int32_t>(U32(b, 22));
    if (U16(b, 26) != 1) return Damaged("its plane count is not 1");
    l.bits = U16(b, 28);
    l.compression = U32(b, 30);
    const std::uint32_t used = U32(b, 46);
    if (l.compression == kJpeg || l.compression == kPng) {
      return Failure{Fault::Unsupported, l.compression == kJpeg ? "it holds a JPEG picture" : "it holds a PNG picture",
                     0, 0};
    }
    const bool fields = l.compression == kBitFields || l.compression == kAlphaBitFields;
    const bool valid = (l.compression == kRgb && (l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 ||
                                                  l.bits == 24 || l.bits == 32)) ||
                       (l.compression == kRle8 && l.bits == 8) || (l.compression == kRle4 && l.bits == 4) ||
                       (fields && (l.bits == 16 || l.bits == 32));
    if (!valid) {
      return Damaged("compression " + std::to_string(l.compression) + " with " + std::to_string(l.bits) +
                     " bits per pixel is not a valid form");
    }
    if (fields) {
      // The masks follow a Windows 3 header; later headers hold them.
      const std::size_t count = l.compression == kAlphaBitFields ? 4 : 3;
      const std::size_t at = 54;
      // Offset 54 is 14 + 40. After a 40-byte header the masks are extra data and push the colour
      // table's start on, to 66 with three masks; in the larger headers the same offset falls
      // inside the header, so nothing moves.
      if (headerSize == 40) afterHeader += 4 * count;
      if (b.size() < at + 4 * count) return Damaged("it ends inside its colour masks");
      for (std::size_t k = 0; k < count; ++k) l.masks[k] = U32(b, at + 4 * k);
      if (count == 3 && headerSize >= 56) l.masks[3] = U32(b, 66);
      l.hasAlphaMask = l.masks[3] != 0;
    } else if (l.bits == 16) {
      l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
      l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }
    if (l.bits <= 8) {
      const std::size_t most = std::size_t{1} << l.bits;
      // A count of 0 means a full table. The upper limit also keeps the size sum below small,
      // whatever the file claims.
      if (used > most) {
        return Damaged("its colour table claims " + std::to_string(used) + " entries for " + std::to_string(l.bits) +
                       " bits per pixel");
      }
      l.tableEntries = used == 0 ? most : used;
    }
  } else {
    return Damaged("its picture header of " + std::to_string(headerSize) + " bytes is of no known kind");
  }
  l.tableAt = afterHeader;
  if (l.tableAt + l.tableEntries * l.entrySize > b.size()) return Damaged("it ends inside its colour table");
  return std::nullopt;
}

// Writes pixels by their place in the file and hides the row order and the table format from both
// readers. It keeps references to the image and the layout, so both must outlive it, and the image
// must have its size and pixels set first.
class Canvas {
 public:
  Canvas(RgbaImage& image, const Layout& l, std::span<const std::uint8_t> b) : image_(image), layout_(l), bytes_(b) {}

  // Row r as stored (0 the first in the file) is picture row y.
  int RowOf(int stored) const {
    return layout_.height < 0 ? stored : image_.height - 1 - stored;
  }

  // Returns false for an index beyond the table, which ReadLayout has shown to lie inside the
  // file. Entries are stored blue, green, red, and a fourth byte is ignored. The position is not
  // checked here; the callers keep it inside the picture.
  bool SetIndex(int x, int storedRow, std::uint32_t index) {
    if (index >= layout_.tableEntries) return false;
    const std::size_t at = layout_.tableAt + index * layout_.entrySize;
    Pixel(x, storedRow) = RgbaColor{bytes_[at + 2], bytes_[at + 1], bytes_[at], 255};
    return true;
  }

  RgbaColor& Pixel(int x, int storedRow) {
    return image_.pixels[static_cast<std::size_t>(RowOf(storedRow)) * static_cast<std::size_t>(image_.width) +
                         static_cast<std::size_t>(x)];
  }

 private:
  RgbaImage& image_;
  const Layout& layout_;
  std::span<const std::uint8_t> bytes_;
};

std::optional<Failure> ReadPlain(std::span<const std::uint8_t> b, std::size_t at, const Layout& l, Canvas& canvas,
                                 int width, int height) {
  // Rows are padded to whole 4-byte units: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * l.bits + 31) / 32 * 4;
  const std::size_t needed = stride * static_cast<std::size_t>(height);
  // The start must be compared first, since the unsigned subtraction would wrap if it lay past the
  // end. After this check the loops read rows without further bounds checks.
  if (at > b.size() || b.size() - at < needed) {
    return Damaged("it is cut short: its pixels need " + std::to_string(needed) + " bytes, it holds " +
                   std::to_string(at > b.size() ? 0 : b.size() - at));
  }
  const std::optional<Channel> channels[4] = {Channel::From(l.masks[0]), Channel::From(l.masks[1]),
                                              Channel::From(l.masks[2]), Channel::From(l.masks[3])};
  for (const auto& c : channels) {
    if (!c) return Damaged("a colour mask is not one run of bits");
  }
  // A 32-bit picture without an alpha mask keeps its fourth byte unused in
  // principle, but programs store alpha there: it counts when any pixel has
  // some, as image viewers take it.
  const bool guessAlpha = l.bits == 32 && !l.hasAlphaMask;
  bool sawAlpha = false;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* p = b.data() + at + stride * static_cast<std::size_t>(row);
    for (int x = 0; x < width; ++x) {
      if (l.bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * l.bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit 4 and a shift of
        // 8 - 4 - 4 = 0, the low half of the first byte.
        const std::uint32_t index = (p[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        if (!canvas.SetIndex(x, row, index)) {
          return Damaged("a pixel names colour " + std::to_string(index) + " of a colour table of " +
                         std::to_string(l.tableEntries));
        }
      } else if (l.bits == 24) {
        const std::uint8_t* q = p + 3 * x;
        canvas.Pixel(x, row) = RgbaColor{q[2], q[1], q[0], 255};
      } else {
        const std::uint8_t* q = p + (l.bits / 8) * static_cast<std::size_t>(x);
        const std::uint32_t value = l.bits == 16 ? U16({q, 2}, 0) : U32({q, 4}, 0);
        const std::uint8_t alpha = guessAlpha ? static_cast<std::uint8_t>(value >> 24)
                                              : (l.hasAlphaMask ? channels[3]->Of(value) : 255);
        sawAlpha = sawAlpha || (guessAlpha && alpha != 0);
        canvas.Pixel(x, row) = RgbaColor{channels[0]->Of(value), channels[1]->Of(value), channels[2]->Of(value), alpha};
      }
    }
  }
  // With every fourth byte 0 the picture would be wholly invisible, so the field is taken as
  // unused and all pixels are made opaque.
  if (guessAlpha && !sawAlpha) {
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) canvas.Pixel(x, row).alpha = 255;
    }
  }
  return std::nullopt;
}

// Run-length pictures: pixels a run skips stay transparent, as viewers show
// them. The data must end with its end-of-picture mark.
std::optional<Failure> ReadRunLength(std::span<const std::uint8_t> b, std::size_t at, const Layout& l,
                                     Canvas& canvas, int width, int height) {
  const bool four = l.compression == kRle4;
  int x = 0, row = 0;
  // Checks the position before writing, so a run that crosses the right edge fails instead of
  // wrapping into the next row. Standing at x == width is allowed until another pixel comes.
  const auto put = [&](std::uint32_t index) -> std::optional<Failure> {
    if (x >= width || row >= height) return Damaged("a run reaches outside the picture");
    if (!canvas.SetIndex(x, row, index)) {
      return Damaged("a pixel names colour " + std::to_string(index) + " of a colour table of " +
                     std::to_string(l.tableEntries));
    }
    ++x;
    return std::nullopt;
  };
  for (;;) {
    if (at + 2 > b.size()) return Damaged("it is cut short: its run-length data ends before the picture does");
    const std::uint32_t count = b[at], value = b[at + 1];
    at += 2;
    if (count > 0) {
      for (std::uint32_t k = 0; k < count; ++k) {
        // RLE4 alternates the two halves of the byte, high one first: a count of 5 with 0x37 gives
        // 3, 7, 3, 7, 3.
        const std::uint32_t index = four ? (k % 2 == 0 ? value >> 4 : value & 15) : value;
        if (auto failure = put(index)) return failure;
      }
      continue;
    }
    if (value == 0) {  // end of a row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      return std::nullopt;
    } else if (value == 2) {  // a move right and up
      if (at + 2 > b.size()) return Damaged("it is cut short inside a run-length move");
      x += b[at];
      row += b[at + 1];
      at += 2;
      // Landing exactly on the right or last edge is accepted, because an end mark may follow; a
      // pixel put there is refused by put.
      if (x > width || row > height) return Damaged("a run-length move leaves the picture");
    } else {  // `value` pixels as they are, padded to a whole 16-bit word
      // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the step below skips one more to stay on
      // a 16-bit boundary.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > b.size()) return Damaged("it is cut short inside a run of plain pixels");
      for (std::uint32_t k = 0; k < value; ++k) {
        const std::uint32_t index = four ? (k % 2 == 0 ? b[at + k / 2] >> 4 : b[at + k / 2] & 15) : b[at + k];
        if (auto failure = put(index)) return failure;
      }
      at += bytes + bytes % 2;
    }
  }
}

}  // namespace

// Finishes the header and size checks before it touches image. A failure in the pixel data comes
// later and leaves image partly filled, so the caller must not use it then.
std::optional<Failure> DecodeBmp(std::span<const std::uint8_t> bytes, int side, RgbaImage& image) {
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return Failure{Fault::NotAPicture, {}, 0, 0};
  Layout layout;
  std::uint32_t pixelsAt = 0;
  if (auto failure = ReadLayout(bytes, layout, pixelsAt)) return failure;
  const std::int64_t height = layout.height < 0 ? -layout.height : layout.height;
  // The headers must match side exactly before memory is taken, so the allocation depends on side
  // and not on the file. The 64-bit height lets even the lowest 32-bit value be negated above.
  if (layout.width != side || height != side) return Failure{Fault::WrongSize, {}, layout.width, height};
  const bool runLength = layout.compression == kRle4 || layout.compression == kRle8;
  if (runLength && layout.height < 0) return Damaged("a top-down picture cannot be run-length coded");
  if (pixelsAt < layout.tableAt + layout.tableEntries * layout.entrySize) {
    return Damaged("its pixels are said to start inside its headers");
  }
  image.width = side;
  image.height = side;
  image.pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                      runLength ? RgbaColor{0, 0, 0, 0} : RgbaColor{0, 0, 0, 255});
  Canvas canvas(image, layout, bytes);
  return runLength ? ReadRunLength(bytes, pixelsAt, layout, canvas, side, side)
                   : ReadPlain(bytes, pixelsAt, layout, canvas, side, side);
}

}  // namespace icon::decode
