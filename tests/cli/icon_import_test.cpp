// varnick-cli icon --import: frames set from PNG, BMP and GIF pictures, only
// their bytes changed, and refusals that leave the file as it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "run_cli.h"
#include "icon/palette.h"
#include "picture_bytes.h"
#include "picture_files.h"
#ifndef _WIN32
#include "posix_test_support.h"
#endif

namespace cli_test {
namespace {

// One frame is 32 x 32 pixels at one palette index per byte. The same number therefore serves
// below as a frame's byte length and as its pixel count, for example as the divisor of mean
// errors.
constexpr std::size_t kFrame = 1024;

// Frames lie back to back after the first 132 bytes: frame 1 starts at 1156 and frame 3 ends at
// 132 + 4 x 1024 = 4228. The tests locate frames with this sum themselves instead of asking the
// tool.
std::size_t FrameStart(std::uint32_t n) { return 132 + kFrame * n; }

// There is no bounds check: the file must hold frame n whole, or the iterators run past its end.
Bytes FrameOf(const Bytes& file, std::uint32_t n) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(FrameStart(n)),
               file.begin() + static_cast<std::ptrdiff_t>(FrameStart(n) + kFrame));
}

// The file is taken by value, so the caller's copy stays as it was and can still serve as the
// "before" picture. As many bytes as `frame` holds are overwritten; a frame longer than 1024 bytes
// would spill into the next one.
Bytes WithFrame(Bytes file, std::uint32_t n, const Bytes& frame) {
  std::copy(frame.begin(), frame.end(), file.begin() + static_cast<std::ptrdiff_t>(FrameStart(n)));
  return file;
}

// The frame byte of the pixel in column x and row y (0 = top): frames run
// column by column, each from the bottom pixel up.
std::size_t ByteOf(int x, int y) { return static_cast<std::size_t>(x * 32 + (31 - y)); }

// Alpha is 255 so that a pixel built from the palette counts as opaque; tests that need
// transparency lower it afterwards.
Rgba PaletteRgba(std::size_t index) {
  const icon::RgbColor c = icon::IconPalette[index];
  return {c.red, c.green, c.blue, 255};
}

// The size the header claims and the number of frames really stored are set to agree here. Short()
// below pulls them apart on purpose.
GxeFixture Frames(std::uint32_t count, std::uint32_t seed = 1) {
  GxeFixture fixture;
  fixture.iconSize = 1024 * count;
  fixture.framesPresent = count;
  fixture.seed = seed;
  return fixture;
}

// Oklab, written out here from Björn Ottosson's published matrices and
// checked against his published values (TestOklab below), so that neither
// the tool's own conversion nor a copy of it is what judges it.
struct Lab {
  double l, a, b;
};

// Turns an 8-bit sRGB channel into linear light from 0 to 1. The curve has a straight part near
// black: 10 gives 10 / 255 = 0.0392, below 0.04045, and so 0.00304, while 11 gives 0.0431 and
// takes the power branch.
double Linear(double c8) {
  const double c = c8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Takes linear light rather than 8-bit values so that BlockAverageError can average first and
// convert afterwards. White is a quick check of the matrices: each of the first three rows sums to
// 1, so l, m and s are 1, the lightness comes to 1 and a and b to 0.
Lab OklabOfLinear(double r, double g, double b) {
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Lab Oklab(double r8, double g8, double b8) { return OklabOfLinear(Linear(r8), Linear(g8), Linear(b8)); }

double Distance(const Lab& x, const Lab& y) {
  return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

// Alpha plays no part. Both colours go through the same arithmetic, so equal colours give exactly
// 0 and not merely something small; the count of exact pixels in
// DryRunReportsTheErrorItsMappingMakes relies on that.
double PixelError(const Rgba& source, std::uint8_t index) {
  const Rgba p = PaletteRgba(index);
  return Distance(Oklab(source.r, source.g, source.b), Oklab(p.r, p.g, p.b));
}

// The reference values of the Oklab paper's table for sRGB white and the
// three primaries.
TEST(TestOklab, MatchesPublishedValues) {
  struct Case {
    double r, g, b;
    // Named bb because b is already the blue channel of the input.
    double l, a, bb;
  };
  for (const Case& c : {Case{255, 255, 255, 1.0, 0.0, 0.0}, Case{255, 0, 0, 0.627955, 0.224863, 0.125846},
                        Case{0, 255, 0, 0.866440, -0.233888, 0.179498},
                        Case{0, 0, 255, 0.452014, -0.032457, -0.311528}}) {
    const Lab lab = Oklab(c.r, c.g, c.b);
    // The expected values are written to six decimals, so 1e-4 leaves ample room for their
    // rounding while a wrong coefficient or swapped channel would still show.
    EXPECT_NEAR(lab.l, c.l, 1e-4);
    EXPECT_NEAR(lab.a, c.a, 1e-4);
    EXPECT_NEAR(lab.b, c.bb, 1e-4);
  }
}

// ---------------------------------------------------------------------------
// Round trip: a frame exported as a bitmap and imported again is the same.

struct FrameCase {
  // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // Gives the palette index for byte k of the frame, in the file's own order: column by column,
  // each from the bottom up.
  std::function<std::uint8_t(std::size_t)> byte;
};

class RoundTrip : public testing::TestWithParam<FrameCase> {};

// The frame is planted in the source file, exported from there and imported into a target made
// with another seed. Comparing the whole target with its old bytes plus the one new frame catches
// a write that lands in the wrong place as well as a wrong colour.
TEST_P(RoundTrip, ExportedBitmapImportsToTheSameFrameBytesAndNothingElseChanges) {
  TempDir dir;
  Bytes frame(kFrame);
  for (std::size_t k = 0; k < kFrame; ++k) frame[k] = GetParam().byte(k);
  const std::string source = dir / "source.gxe", target = dir / "target.gxe", bitmap = dir / "frame.bmp";
  WriteAll(source, WithFrame(MakeGxe(Frames(3, 1)), 1, frame));
  const Bytes before = MakeGxe(Frames(3, 2));
  WriteAll(target, before);

  // Fatal on failure, because without the exported bitmap the imports below would have nothing to
  // read.
  ASSERT_EQ(RunCli({"icon", source, "--frame", "1", "--output", bitmap}).exitStatus, 0);
  const RunResult dry = RunCli({"icon", target, "--import", bitmap, "--frame", "1", "--dry-run"});
  EXPECT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_NE(dry.out.find("frame 1: 1024 of 1024 pixels exact"), std::string::npos) << dry.out;
  // This has to be checked before the real import, which writes the same frame and would hide a
  // dry run that had already written it.
  EXPECT_EQ(ReadAll(target), before) << "a dry run wrote";

  const RunResult run = RunCli({"icon", target, "--import", bitmap, "--frame", "1"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadAll(target), WithFrame(before, 1, frame));
}

// In AllIndices the cast wraps k at 256, so each index appears four times and one run of them
// fills eight columns. AllIndicesAcrossColumns puts large steps within a column and small ones
// between groups of four columns: k = 33 gives 1 x 8 + 0 = 8, k = 128 gives 0 + 1 = 1, and the
// largest value is 31 x 8 + 7 = 255. A frame with rows and columns swapped or flipped would not
// match.
INSTANTIATE_TEST_SUITE_P(
    Frames, RoundTrip,
    testing::Values(FrameCase{"AllIndices", [](std::size_t k) { return static_cast<std::uint8_t>(k); }},
                    FrameCase{"AllIndicesAcrossColumns",
                              [](std::size_t k) { return static_cast<std::uint8_t>((k % 32) * 8 + k / 128); }},
                    FrameCase{"Pattern", [](std::size_t k) { return static_cast<std::uint8_t>((k * 37) ^ (k >> 5)); }},
                    FrameCase{"AllZero", [](std::size_t) { return std::uint8_t{0}; }},
                    FrameCase{"All255", [](std::size_t) { return std::uint8_t{255}; }}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The three picture forms.

TEST(IconImport, PngWithAlphaMapsTransparentPixelsToTheChosenIndex) {
  TempDir dir;
  Picture picture;
  Bytes expected(kFrame);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Wraps past the end of the palette: column 31, row 31 gives 310 % 256 = 54.
      const std::size_t index = static_cast<std::size_t>(x * 7 + y * 3) % 256;
      picture.at(x, y) = PaletteRgba(index);
      expected[ByteOf(x, y)] = static_cast<std::uint8_t>(index);
      if (x == y) {
        // Transparent, with a colour that must not matter.
        picture.at(x, y) = {255, 255, 255, 0};
        expected[ByteOf(x, y)] = 200;
      } else if (x == 31 - y) {
        picture.at(x, y).a = 128;  // only fully transparent pixels are special
      }
    }
  }
  const std::string target = dir / "target.gxe", png = dir / "alpha.png";
  WriteAll(png, PngRgba(picture));
  const Bytes before = MakeGxe(Frames(2));
  WriteAll(target, before);

  const RunResult dry = RunCli({"icon", target, "--import", png, "--frame", "1", "--transparent", "200", "--dry-run"});
  EXPECT_EQ(dry.exitStatus, 0) << dry.err;
  // The two diagonals hold 32 pixels each and never meet, since x = 31 - x has no whole solution.
  // The transparent one leaves 1024 - 32 = 992 pixels, and the half-transparent one must be
  // counted among the exact.
  EXPECT_NE(dry.out.find("992 of 1024 pixels exact, 32 transparent"), std::string::npos) << dry.out;

  const RunResult run = RunCli({"icon", target, "--import", png, "--frame", "1", "--transparent", "200"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadAll(target), WithFrame(before, 1, expected));
}

// Neither --frame nor --transparent is given, so both defaults are pinned: frame 0 is set, and its
// transparent pixels become index 0 whatever colour they carry.
TEST(IconImport, TransparentPixelsTakeIndexZeroByDefault) {
  TempDir dir;
  Picture picture;
  for (Rgba& p : picture.pixels) p = {10, 20, 30, 0};
  const std::string target = dir / "target.gxe", png = dir / "clear.png";
  WriteAll(png, PngRgba(picture));
  const Bytes before = MakeGxe(Frames(1));
  WriteAll(target, before);
  EXPECT_EQ(RunCli({"icon", target, "--import", png}).exitStatus, 0);
  EXPECT_EQ(ReadAll(target), WithFrame(before, 0, Bytes(kFrame, 0)));
}

TEST(IconImport, IndexedPngIsReadByItsOwnColourTableNotItsIndices) {
  TempDir dir;
  // The PNG's table runs the palette backwards, so its index j shows icon
  // colour 255 - j: an import that copied indices would be caught.
  std::vector<Rgba> table;
  for (std::size_t j = 0; j < 256; ++j) table.push_back(PaletteRgba(255 - j));
  std::vector<std::uint8_t> indices(kFrame);
  Bytes expected(kFrame);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The cast wraps at 256: column 31, row 31 gives 496 - 256 = 240, whose expected icon index
      // is 255 - 240 = 15. The expectation needs the palette colours met here to be distinct,
      // because an importer that goes by colour could not tell two equal entries apart.
      const auto j = static_cast<std::uint8_t>(x * 5 + y * 11);
      // Picture indices run row by row from the top, unlike the icon frame, so the two arrays are
      // filled at different places for the same pixel.
      indices[static_cast<std::size_t>(y * 32 + x)] = j;
      expected[ByteOf(x, y)] = static_cast<std::uint8_t>(255 - j);
    }
  }
  const std::string target = dir / "target.gxe", png = dir / "indexed.png";
  WriteAll(png, IndexedPng(32, 32, indices, table));
  const Bytes before = MakeGxe(Frames(1));
  WriteAll(target, before);
  const RunResult run = RunCli({"icon", target, "--import", png});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadAll(target), WithFrame(before, 0, expected));
}

// A GIF of three frames whose table shuffles the palette: GIF index j shows
// icon colour (5 j + 3) mod 256.
struct ThreeFrameGif {
  Bytes file;
  std::array<Bytes, 3> frames;  // the icon frames they must become
};

ThreeFrameGif MakeThreeFrameGif() {
  std::vector<Rgba> table;
  // Since 5 is odd, j x 5 + 3 modulo 256 meets each index once, so the table is a true reordering
  // of the palette: j = 0 shows colour 3 and j = 51 shows 258 - 256 = 2.
  for (std::size_t j = 0; j < 256; ++j) table.push_back(PaletteRgba((j * 5 + 3) % 256));
  std::vector<std::vector<std::uint8_t>> pictures;
  ThreeFrameGif gif;
  for (std::size_t f = 0; f < 3; ++f) {
    std::vector<std::uint8_t> indices(kFrame);
    gif.frames[f] = Bytes(kFrame);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The frame number changes both the slope and the offset, so frames imported in the wrong
        // order would not match. For f = 1, x = 2, y = 1 this is 4 + 32 + 77 = 113, which shows
        // icon colour 568 % 256 = 56.
        const auto j = static_cast<std::uint8_t>(x * (f + 1) + y * 32 + f * 77);
        indices[static_cast<std::size_t>(y * 32 + x)] = j;
        gif.frames[f][ByteOf(x, y)] = static_cast<std::uint8_t>((j * 5 + 3) % 256);
      }
    }
    pictures.push_back(indices);
  }
  gif.file = AnimatedGif(pictures, table);
  return gif;
}

TEST(IconImport, AnimatedGifSetsConsecutiveFramesFromTheOneGiven) {
  TempDir dir;
  const ThreeFrameGif gif = MakeThreeFrameGif();
  const std::string target = dir / "target.gxe", file = dir / "anim.gif";
  WriteAll(file, gif.file);

  for (std::uint32_t first : {0u, 1u}) {
    SCOPED_TRACE("from frame " + std::to_string(first));
    // The target has just enough frames for the GIF to end on its last one. Starting at 1 also
    // shows that frame 0 is left alone, and the changing seed gives each round its own fixture.
    const Bytes before = MakeGxe(Frames(first + 3, first + 5));
    WriteAll(target, before);
    const RunResult dry = RunCli({"icon", target, "--import", file, "--frame", std::to_string(first), "--dry-run"});
    EXPECT_EQ(dry.exitStatus, 0) << dry.err;
    for (std::uint32_t k = 0; k < 3; ++k) {
      // The report numbers frames by their place in the icon file, not in the GIF: starting at 1,
      // the GIF's first picture is reported as frame 1.
      EXPECT_NE(dry.out.find("frame " + std::to_string(first + k) + ": 1024 of 1024 pixels exact"),
                std::string::npos)
          << dry.out;
    }
    EXPECT_EQ(ReadAll(target), before);

    const RunResult run = RunCli({"icon", target, "--import", file, "--frame", std::to_string(first)});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    Bytes expected = before;
    for (std::uint32_t k = 0; k < 3; ++k) expected = WithFrame(expected, first + k, gif.frames[k]);
    EXPECT_EQ(ReadAll(target), expected);
  }
}

// The animation an image editor writes: a background, then marks that each
// go away again ("restore to previous") before the next is drawn, one of them
// reaching past the picture's edge. Every frame is set to what an image
// viewer shows, never to bytes from outside the picture.
TEST(IconImport, AnimatedGifFramesAreImportedAsAViewerShowsThem) {
  std::vector<testing_support::Rgb> table;
  // The table keeps the palette's order, so a mark's GIF index is also the icon index expected for
  // it.
  for (std::size_t j = 0; j < 256; ++j) table.push_back({PaletteRgba(j).r, PaletteRgba(j).g, PaletteRgba(j).b});
  struct Mark {
    int left, top, side;
    std::uint8_t index;
    // The GIF disposal code: 1 leaves the mark in place, 3 restores what was there before it was
    // drawn.
    int disposal;
  };
  // The first mark is the background and stays. The third starts at column 28 and is 8 wide, so it
  // would reach column 35 and only columns 28 to 31 are visible.
  const std::vector<Mark> marks{{0, 0, 32, 10, 1}, {4, 4, 8, 20, 3}, {28, 20, 8, 30, 3}, {0, 0, 2, 40, 1}};
  std::vector<testing_support::GifFrameLayout> frames;
  for (const Mark& m : marks) {
    testing_support::GifFrameLayout f;
    f.left = m.left, f.top = m.top, f.width = m.side, f.height = m.side, f.disposal = m.disposal;
    // The index data covers the mark's full square, including the part past the edge, so a reader
    // that clips must still step over the hidden pixels in each row.
    f.indices.assign(static_cast<std::size_t>(m.side * m.side), m.index);
    frames.push_back(f);
  }
  TempDir dir;
  const std::string target = dir / "target.gxe", file = dir / "anim.gif";
  WriteAll(file, testing_support::GifFile(32, 32, table, frames));
  const Bytes before = MakeGxe(Frames(4));
  WriteAll(target, before);

  const RunResult run = RunCli({"icon", target, "--import", file});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const Bytes after = ReadAll(target);
  for (std::uint32_t k = 0; k < 4; ++k) {
    // Each expected frame is the background plus its own mark alone, because marks 1 and 2 are
    // undone before the next one is drawn. The loop bounds clip the mark at 32 just as the
    // picture's edge does.
    Bytes expected(kFrame, 10);
    const Mark& m = marks[k];
    for (int y = m.top; y < std::min(m.top + m.side, 32); ++y) {
      for (int x = m.left; x < std::min(m.left + m.side, 32); ++x) expected[ByteOf(x, y)] = m.index;
    }
    EXPECT_EQ(FrameOf(after, k), expected) << "frame " << k;
  }
  // Everything from byte 4228, just past frame 3, must be as it was.
  EXPECT_EQ(Bytes(after.begin() + static_cast<std::ptrdiff_t>(FrameStart(4)), after.end()),
            Bytes(before.begin() + static_cast<std::ptrdiff_t>(FrameStart(4)), before.end()));
}

// An import of several frames changes nothing unless it can change them
// all: neither a file-size limit below the last frame nor a full disk under
// a sparse file (whose frames are holes until written) stops it part-way.
Bytes FourFrameGif() {
  std::vector<Rgba> table;
  for (std::size_t j = 0; j < 256; ++j) table.push_back(PaletteRgba(j));
  std::vector<std::vector<std::uint8_t>> frames;
  // Each frame is one solid index, 50 to 53, so any frame that did get written would stand out.
  for (std::uint8_t k = 0; k < 4; ++k) frames.push_back(std::vector<std::uint8_t>(1024, static_cast<std::uint8_t>(50 + k)));
  return AnimatedGif(frames, table);
}

TEST(IconImportWhole, FileSizeLimitBelowTheLastFrameChangesNoFrame) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so the code after it is still compiled on Windows but does
  // not run.
  GTEST_SKIP() << "no file-size limit for a process on Windows";
#endif
  TempDir dir;
  const std::string target = dir / "target.gxe", file = dir / "anim.gif";
  WriteAll(file, FourFrameGif());
  const Bytes before = MakeGxe(Frames(4));
  WriteAll(target, before);
  // The limit falls inside frame 1, which covers bytes 1156 to 2179. Frame 0 would fit below it,
  // so a tool that wrote until it was stopped would leave a changed file.
  const RunResult run = RunCli({"icon", target, "--import", file}, {.fileSizeLimit = 2048});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "varnick-cli: " + target +
                         ": the write would end at byte 4265, past this process's file-size limit; nothing was written\n");
  EXPECT_EQ(ReadAll(target), before);
}

TEST(IconImportWhole, FullDiskUnderASparseFileChangesNoFrame) {
  SmallFileSystem small(256 * 1024);
  // A small file system of its own may not be available where the test runs; the test is then
  // skipped with the reason and not failed.
  if (!small.mounted()) GTEST_SKIP() << small.reason();
  TempDir dir;
  // The GIF is kept off the small file system, so that only the target competes for its space.
  const std::string file = dir / "anim.gif", target = small.file("sparse.gxe");
  WriteAll(file, FourFrameGif());
  // The header and frame 0 written, frames 1 to 3 and the rest a hole.
  const Bytes start = MakeGxe(Frames(4));
  // 1156 is 132 header bytes plus the 1024 of frame 0.
  WriteAll(target, Bytes(start.begin(), start.begin() + 1156));
  // A mebibyte is four times the size asked for the file system, so this works only because the
  // added length is a hole that takes no blocks. With 4 KiB blocks, frame 3 (bytes 3204 to 4227)
  // runs from the written first block into that hole.
  std::filesystem::resize_file(target, 1 << 20);
  // Then the disk is filled.
  {
    // The inner scope closes the stream, and so flushes it, before the target is read and the
    // import started.
    std::ofstream filler(small.file("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    // The loop has no count: write returns the stream, which tests false once a block can no
    // longer be stored.
    while (filler.write(block.data(), block.size())) {
    }
  }
  // Read back from the disk and not taken from `start`, because the file is now longer and its
  // hole reads as zeros.
  const Bytes before = ReadAll(target);
  const RunResult run = RunCli({"icon", target, "--import", file});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "varnick-cli: " + target + ": the disk has no room for the write; nothing was written\n");
  EXPECT_EQ(ReadAll(target), before);
}

// An import of many frames killed at any moment after it has opened the
// file: the file holds all the new frames or none, and once Varnick has run
// again in its folder nothing is left beside it. The kills are spread over
// the first milliseconds after the open, which the test sees through
// inotify, so that they fall before, inside and after the writing.
#ifndef _WIN32
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Watching the folder rather than the file makes each event carry the name of the entry
    // opened, which WaitForOpenOf compares.
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~OpenWatch() { ::close(fd_); }
  // The object owns the descriptor; a copy would close the same one twice.
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool valid() const { return fd_ >= 0; }

  // Forgets the opens seen so far (the test's own).
  void Drain() {
    // Aligned for inotify_event because the kernel writes such records into it.
    alignas(inotify_event) char buffer[4096];
    // With the queue empty, the non-blocking read returns -1 and ends the loop.
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

  // Waits for an open of the folder's entry `name`; false at the deadline.
  bool WaitForOpenOf(const std::string& name, std::chrono::steady_clock::time_point deadline) {
    alignas(inotify_event) char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      // Waiting in slices of 100 ms returns to the loop's condition often enough to keep the
      // deadline. A timeout and an interrupted poll are handled alike, by trying again.
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      // One read can return several events. A failed read gives -1, and the loop is then not
      // entered.
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) return true;
        // Records vary in length: the name follows the fixed part, and len counts its padding too.
        // Stepping by the fixed size alone would land inside a name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// Starts the built varnick-cli with its output thrown away.
pid_t StartCli(const std::vector<std::string>& arguments) {
  // The argument pointers refer to strings owned by `arguments` and are gathered before the fork,
  // so the child has only its output to redirect before execv. The caller gets the pid, or -1 if
  // the fork failed, and has to wait for the child.
  std::vector<char*> argv{const_cast<char*>(VARNICK_CLI_PATH)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(VARNICK_CLI_PATH, argv.data());
    ::_exit(127);
  }
  return pid;
}
#endif

TEST(IconImportKilled, LeavesAllTheNewFramesOrNoneAndNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "no forked child to kill part-way on Windows";
#else
  TempDir dir;
  const std::string target = dir / "target.gxe", file = dir / "anim.gif";
  // 1,024 new frames into a file of 1,100: one write of a mebibyte, which
  // the kernel takes in pieces that a kill can fall between.
  std::vector<Rgba> table;
  for (std::size_t j = 0; j < 256; ++j) table.push_back(PaletteRgba(j));
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t k = 0; k < 1024; ++k) {
    // Each frame is one solid index, and neighbours differ by 7 modulo 256: frame 0 is 3, frame 36
    // is 255 and frame 37 wraps to 6. The table keeps the palette's order, so these are the icon
    // indices as well.
    frames.push_back(std::vector<std::uint8_t>(1024, static_cast<std::uint8_t>(k * 7 + 3)));
  }
  WriteAll(file, AnimatedGif(frames, table));
  const Bytes before = MakeGxe(Frames(1100, 9));
  Bytes after = before;
  // Frames 1024 to 1099 keep their old bytes even in the fully imported file.
  for (std::uint32_t k = 0; k < 1024; ++k) after = WithFrame(after, k, Bytes(frames[k]));

  OpenWatch watch(dir.path());
  ASSERT_TRUE(watch.valid()) << "no inotify";
  int old = 0, whole = 0;
  std::vector<int> torn;  // the delays, in microseconds, of the kills that tore the file
  for (int run = 0; run < 240; ++run) {
    // The order of the next three steps matters. Restoring the target opens it, so that event must
    // be drained before the child starts, or the wait would end on the test's own open; draining
    // after the start could throw away the child's.
    WriteAll(target, before);
    watch.Drain();
    const pid_t pid = StartCli({"icon", target, "--import", file});
    ASSERT_GT(pid, 0);
    const bool opened = watch.WaitForOpenOf("target.gxe", std::chrono::steady_clock::now() + std::chrono::seconds(30));
    // Each run kills a little later after the open than the one before, up
    // to 1.5 ms, by the clock rather than by sleeping, which could oversleep.
    const int delay = (run % 16) * 100;
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
    while (std::chrono::steady_clock::now() < killAt) {
    }
    ::kill(pid, SIGKILL);
    // Waiting for the child means that it is gone before the file is read, so nothing can still be
    // writing, and that no zombie is left behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only now because a failed ASSERT leaves the test at once; before the kill it would
    // have left the child running.
    ASSERT_TRUE(opened) << "the import never opened the file";
    // The file is read with no further run of varnick-cli in between, so it must already be whole
    // as the kill left it.
    const Bytes now = ReadAll(target);
    if (now == before) {
      ++old;
    } else if (now == after) {
      ++whole;
    } else {
      torn.push_back(delay);
    }
  }
  // The message, torn.front() included, is evaluated only when the expectation fails, which is
  // when the list has an entry.
  EXPECT_TRUE(torn.empty()) << torn.size() << " of 240 kills left a mix of new and old frames (" << old
                            << " all old, " << whole << " all new); the first at " << torn.front() << " us";

  // One import is left to finish, after all the kills, and must both complete the frames and clear
  // whatever the killed runs left in the folder.
  const RunResult next = RunCli({"icon", target, "--import", file});
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(ReadAll(target), after);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"anim.gif", "target.gxe"}));
#endif
}

// A top-down bitmap (negative height) is as valid as a bottom-up one.
TEST(IconImport, TopDownBitmapIsReadTheRightWayUp) {
  testing_support::BmpLayout layout;
  // The negative height is what marks the rows as stored from the top down.
  layout.height = -32;
  std::vector<std::vector<std::uint32_t>> rows;
  for (int y = 0; y < 32; ++y) {
    std::vector<std::uint32_t> row;
    for (int x = 0; x < 32; ++x) {
      const Rgba c = PaletteRgba(static_cast<std::size_t>(y));
      // Packed with blue in the lowest byte, as a 24-bit BMP stores its pixels: red 84, green 168,
      // blue 255 becomes 0x54A8FF.
      row.push_back(static_cast<std::uint32_t>(c.b | c.g << 8 | c.r << 16));
    }
    rows.push_back(row);
  }
  layout.pixels = testing_support::PackBmpRows(rows, 24);
  TempDir dir;
  const std::string target = dir / "target.gxe", file = dir / "top-down.bmp";
  WriteAll(file, testing_support::BmpFile(layout));
  WriteAll(target, MakeGxe(Frames(1)));
  const RunResult run = RunCli({"icon", target, "--import", file});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const Bytes frame = FrameOf(ReadAll(target), 0);
  // Row y holds palette index y throughout, so one column is enough to tell the direction: read
  // upside down, row 0 would give 31.
  for (int y = 0; y < 32; ++y) EXPECT_EQ(frame[ByteOf(5, y)], y) << "row " << y;
}

// ---------------------------------------------------------------------------
// Refusals: the file keeps every byte.

struct RefusalCase {
  const char* name;
  GxeFixture target;
  // A function and not the bytes themselves, so each picture is built when its test runs and not
  // while the cases are being registered.
  std::function<Bytes()> picture;
  // Added after the picture's path, before any --dry-run.
  std::vector<std::string> options;
  std::string reason;  // part of the message
};

Bytes PlainPng(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width * height), Rgba{84, 168, 255, 255});
  return PngRgb(picture);
}

GxeFixture WithTag(GxeFixture fixture, std::uint32_t tag) {
  fixture.tag = tag;
  return fixture;
}

// The icon size keeps counting the old number of frames while fewer are stored. Short(Frames(3),
// 2) still claims three, but frame 2 finds 1000 bytes where it needs 1024, so it passes the count
// check and must fail on the file's real length.
GxeFixture Short(GxeFixture fixture, std::uint32_t present) {
  fixture.framesPresent = present;
  fixture.tailLength = 1000;  // not enough for one more whole frame
  return fixture;
}

class ImportRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ImportRefusal, IsReportedAndWritesNothing) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  const std::string target = dir / "target.gxe", picture = dir / "picture";
  const Bytes before = MakeGxe(c.target);
  WriteAll(target, before);
  WriteAll(picture, c.picture());
  // A dry run has to refuse just as the import does, with the same reason and exit status, so that
  // its success can be relied on as a forecast.
  for (const bool dryRun : {true, false}) {
    std::vector<std::string> arguments{"icon", target, "--import", picture};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    if (dryRun) arguments.push_back("--dry-run");
    const RunResult run = RunCli(arguments);
    EXPECT_EQ(run.exitStatus, 1) << (dryRun ? "dry run" : "import");
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // Nothing may be reported on standard output ahead of the refusal, such as lines for frames
    // that would have fitted.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadAll(target), before);
  }
}

// Each case is meant to meet one refusal. 4294967295 is the largest 32-bit number, where adding a
// frame count in 32 bits would wrap round to a small, valid-looking frame. The GIF starting at
// frame 1 needs frames 1 to 3 of a file that counts 0 to 2, so its first two pictures would have
// fitted and must still not be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    testing::Values(
        RefusalCase{"NarrowPicture", Frames(1), [] { return PlainPng(31, 32); }, {}, "is 31 x 32 pixels"},
        RefusalCase{"LargePicture", Frames(1), [] { return PlainPng(64, 64); }, {}, "is 64 x 64 pixels"},
        RefusalCase{"NotAPicture", Frames(1), [] { return AsBytes("this is not a picture"); }, {}, "not a PNG, BMP or GIF"},
        RefusalCase{"FrameAtTheCount", Frames(3), [] { return PlainPng(32, 32); }, {"--frame", "3"},
                    "frame 3 does not exist: the icon size counts 3 frames"},
        RefusalCase{"FrameFarBeyondTheCount", Frames(3), [] { return PlainPng(32, 32); }, {"--frame", "4294967295"},
                    "frame 4294967295 does not exist"},
        RefusalCase{"IconSizeCountsNoFrame", Frames(0), [] { return PlainPng(32, 32); }, {},
                    "frame 0 does not exist: the icon size counts 0 frames"},
        RefusalCase{"FrameBeyondTheEndOfTheFile", Short(Frames(3), 2), [] { return PlainPng(32, 32); },
                    {"--frame", "2"}, "frame 2 lies beyond the end of the file"},
        RefusalCase{"NotAGxeFile", WithTag(Frames(1), 109), [] { return PlainPng(32, 32); }, {}, "is not a GXE file"},
        RefusalCase{"GifWithMoreFramesThanTheFile", Frames(2), [] { return MakeThreeFrameGif().file; }, {},
                    "frames 0 to 2 (the picture has 3 frames) do not exist: the icon size counts 2 frames"},
        RefusalCase{"GifRunningPastTheCount", Frames(3), [] { return MakeThreeFrameGif().file; }, {"--frame", "1"},
                    "frames 1 to 3"},
        RefusalCase{"GifWithMoreFramesThanCanBeDecoded", Frames(1),
                    [] {
                      std::vector<Rgba> table;
                      for (std::size_t j = 0; j < 256; ++j) table.push_back(PaletteRgba(j));
                      // One frame more than the limit. The target counts a single frame, so the
                      // picture's own limit must be what is reported, ahead of the mismatch with
                      // the icon size.
                      return GifOfDotFrames(1025, table);
                    },
                    {}, "at most 1024 frames"},
        RefusalCase{"BmpCutToAQuarter", Frames(1),
                    [] {
                      Picture picture;
                      const Bytes bmp = Bmp24(picture);
                      // The pixels alone take 32 x 32 x 3 = 3072 bytes, so a quarter still holds
                      // at least 768 bytes: enough for the usual 54 bytes of headers, but not for
                      // the rows they announce.
                      return Bytes(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(bmp.size() / 4));
                    },
                    {}, "is a damaged BMP picture"},
        RefusalCase{"GifCutShort", Frames(3),
                    [] {
                      const Bytes gif = MakeThreeFrameGif().file;
                      // The target counts three frames, as many as the whole GIF has, so the frame
                      // count cannot be the reason for refusing it.
                      return Bytes(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(gif.size() * 3 / 4));
                    },
                    {}, "is a damaged GIF picture"},
        RefusalCase{"GifRunningPastTheEndOfTheFile", Short(Frames(3), 2), [] { return MakeThreeFrameGif().file; },
                    {}, "frame 2 lies beyond the end of the file"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(IconImport, MissingTargetOrPictureIsReportedByName) {
  TempDir dir;
  const std::string target = dir / "target.gxe", png = dir / "icon.png";
  WriteAll(png, PlainPng(32, 32));
  // Only one of the two files is missing in each run, so the name in the message shows which one
  // was looked for.
  const RunResult noTarget = RunCli({"icon", dir / "missing.gxe", "--import", png});
  EXPECT_EQ(noTarget.exitStatus, 1);
  EXPECT_NE(noTarget.err.find(dir / "missing.gxe"), std::string::npos) << noTarget.err;

  const Bytes before = MakeGxe(Frames(1));
  WriteAll(target, before);
  const RunResult noPicture = RunCli({"icon", target, "--import", dir / "missing.png"});
  EXPECT_EQ(noPicture.exitStatus, 1);
  EXPECT_NE(noPicture.err.find(dir / "missing.png"), std::string::npos) << noPicture.err;
  EXPECT_EQ(ReadAll(target), before);
}

// ---------------------------------------------------------------------------
// Mapping quality, judged by the test's own Oklab.

// A smooth gradient that few palette colours meet exactly.
Picture Gradient() {
  Picture picture;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The factors keep each channel within a byte: red runs from 30 to 216, green from 20 to 175
      // and blue from 88 to 181. A wrap would put a hard edge into the gradient.
      picture.at(x, y) = {static_cast<std::uint8_t>(30 + x * 6), static_cast<std::uint8_t>(20 + y * 5),
                          static_cast<std::uint8_t>(150 - x * 2 + y), 255};
    }
  }
  return picture;
}

// The icon frame a gradient import writes, with or without dithering.
Bytes ImportedFrame(const Picture& picture, bool dither) {
  // Each call works in a folder of its own, so the plain and the dithered import start from equal
  // targets.
  TempDir dir;
  const std::string target = dir / "target.gxe", png = dir / "gradient.png";
  WriteAll(png, PngRgb(picture));
  WriteAll(target, MakeGxe(Frames(1)));
  std::vector<std::string> arguments{"icon", target, "--import", png};
  if (dither) arguments.push_back("--dither");
  const RunResult run = RunCli(arguments);
  // An ASSERT cannot be used in a function that returns a value. After a failed import the frame
  // returned is whatever the target then holds.
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return FrameOf(ReadAll(target), 0);
}

// The palette is searched twice for each pixel, by squared RGB distance and by Oklab distance, and
// both choices are then judged in Oklab.
TEST(IconImportQuality, GradientMapsToThePerceptuallyNearestColoursAndBeatsRgbDistance) {
  const Picture picture = Gradient();
  const Bytes frame = ImportedFrame(picture, false);
  ASSERT_EQ(frame.size(), kFrame);

  double perceptualSum = 0, rgbSum = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Rgba& source = picture.at(x, y);
      // The RGB-nearest and Oklab-nearest palette colours, by brute force.
      std::size_t rgbNearest = 0;
      double rgbBest = std::numeric_limits<double>::infinity(), labBest = rgbBest;
      for (std::size_t i = 0; i < 256; ++i) {
        const Rgba p = PaletteRgba(i);
        const double dr = p.r - source.r, dg = p.g - source.g, db = p.b - source.b;
        const double rgb = dr * dr + dg * dg + db * db;
        // On a tie the lower index is kept.
        if (rgb < rgbBest) {
          rgbBest = rgb;
          rgbNearest = i;
        }
        labBest = std::min(labBest, PixelError(source, static_cast<std::uint8_t>(i)));
      }
      const double chosen = PixelError(source, frame[ByteOf(x, y)]);
      // Errors are compared, not indices, so that either of two equally near colours is accepted.
      // The small margin allows for the tool's arithmetic rounding differently.
      EXPECT_NEAR(chosen, labBest, 1e-9) << "pixel " << x << ", " << y << " is not the nearest by eye";
      perceptualSum += chosen;
      rgbSum += PixelError(source, static_cast<std::uint8_t>(rgbNearest));
    }
  }
  // By the check above no pixel can do noticeably worse than its RGB choice, so a smaller mean
  // shows that the two measures really part somewhere in this gradient.
  EXPECT_LT(perceptualSum / kFrame, rgbSum / kFrame);
}

// How far, on average over the sixteen 8 x 8 blocks, a block's average
// colour (in linear light, where light adds up) is from the picture's.
double BlockAverageError(const Picture& picture, const Bytes& frame) {
  double total = 0;
  for (int by = 0; by < 32; by += 8) {
    for (int bx = 0; bx < 32; bx += 8) {
      // Sums start at zero for each block; every pixel adds a 64th of its value, so they end as
      // averages.
      std::array<double, 3> want{}, got{};
      for (int y = by; y < by + 8; ++y) {
        for (int x = bx; x < bx + 8; ++x) {
          const Rgba& s = picture.at(x, y);
          const Rgba p = PaletteRgba(frame[ByteOf(x, y)]);
          want[0] += Linear(s.r) / 64, want[1] += Linear(s.g) / 64, want[2] += Linear(s.b) / 64;
          got[0] += Linear(p.r) / 64, got[1] += Linear(p.g) / 64, got[2] += Linear(p.b) / 64;
        }
      }
      // Averaging has to come before the conversion, which is not linear. Half black and half
      // white pixels average 0.5 in linear light, a lightness of about 0.79, whereas averaging
      // their Oklab values would give 0.5.
      total += Distance(OklabOfLinear(want[0], want[1], want[2]), OklabOfLinear(got[0], got[1], got[2]));
    }
  }
  return total / 16;
}

TEST(IconImportQuality, DitheringKeepsTheAverageColourOfBlocksCloser) {
  const Picture picture = Gradient();
  const Bytes plain = ImportedFrame(picture, false);
  const Bytes dithered = ImportedFrame(picture, true);
  ASSERT_EQ(plain.size(), kFrame);
  ASSERT_EQ(dithered.size(), kFrame);
  // Dithering may make single pixels worse, since it trades their error against their neighbours'.
  // The comparison is therefore made on blocks and not pixel by pixel.
  EXPECT_LT(BlockAverageError(picture, dithered), BlockAverageError(picture, plain));
}

// The dry run comes first, on the untouched file; the same import is then carried out, and its
// figures are worked out again from the bytes it wrote.
TEST(IconImportQuality, DryRunReportsTheErrorItsMappingMakes) {
  TempDir dir;
  const Picture picture = Gradient();
  const std::string target = dir / "target.gxe", png = dir / "gradient.png";
  WriteAll(png, PngRgb(picture));
  const Bytes before = MakeGxe(Frames(1));
  WriteAll(target, before);
  const RunResult dry = RunCli({"icon", target, "--import", png, "--dry-run"});
  ASSERT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_EQ(ReadAll(target), before);

  ASSERT_EQ(RunCli({"icon", target, "--import", png}).exitStatus, 0);
  const Bytes frame = FrameOf(ReadAll(target), 0);
  std::size_t exact = 0;
  double sum = 0, largest = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double error = 100 * PixelError(picture.at(x, y), frame[ByteOf(x, y)]);
      // The comparison adds 1 or 0. Testing for exactly zero is sound because equal colours give a
      // distance of exactly 0.
      exact += error == 0;
      sum += error;
      largest = std::max(largest, error);
    }
  }
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "frame 0: %zu of 1024 pixels exact, 0 transparent; colour error mean %.2f, largest %.2f "
                "(Oklab distance x 100)\n",
                exact, sum / kFrame, largest);
  // The whole output is compared, so any additional line would fail the test too.
  EXPECT_EQ(dry.out, expected);
}

}  // namespace
}  // namespace cli_test
