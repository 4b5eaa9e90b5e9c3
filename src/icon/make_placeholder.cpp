// Draws the placeholder picture that the icon view shows until a GXE file is
// loaded, and writes it as an icon bitmap file:
//
//   varnick_make_placeholder resources/placeholder.bmp
//
// The picture is a sheet of paper with a folded corner and a few lines of
// text, a quiet "no icon yet". It is drawn here as character art so that a
// maintainer can read and change it; each character names one palette index.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>

#include "icon/bitmap_file.h"

namespace {

constexpr std::string_view kArt[icon::kIconSide] = {
    "................................",
    "................................",
    "................................",
    ".......#############............",
    ".......#WWWWWWWWWWW##...........",
    ".......#WWWWWWWWWWW#f#..........",
    ".......#WWWWWWWWWWW#ff#.........",
    ".......#WWWWWWWWWWW#fff#........",
    ".......#WWWWWWWWWWW######.......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWooooooooWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWbbbbbbbbbbbbWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWbbbbbbbbbbbbWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWbbbbbbbbbbWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWbbbbbbbbbbbbWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWbbbbbbbWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......#WWWWWWWWWWWWWWWW#s......",
    ".......##################s......",
    "........ssssssssssssssssss......",
    "................................",
    "................................",
};

// An index from its three red, three green and two blue level numbers.
constexpr std::uint8_t Index(unsigned red, unsigned green, unsigned blue) {
  return static_cast<std::uint8_t>((red << 5) | (green << 2) | blue);
}

// Gives false for a character the art should not contain.
constexpr bool IndexFor(char c, std::uint8_t& index) {
  switch (c) {
    case '.': index = Index(4, 4, 2); return true;  // background, (127, 127, 168)
    case '#': index = Index(1, 1, 1); return true;  // outline, (51, 51, 84)
    case 'W': index = Index(7, 7, 3); return true;  // paper, white
    case 'f': index = Index(5, 5, 2); return true;  // folded corner, (168, 168, 168)
    case 's': index = Index(2, 2, 2); return true;  // shadow, (84, 84, 168)
    case 'o': index = Index(7, 5, 0); return true;  // title line, (255, 168, 0)
    case 'b': index = Index(1, 3, 2); return true;  // text lines, (51, 102, 168)
    default: return false;
  }
}

bool Draw(icon::IconImage& image) {
  for (std::size_t row = 0; row < icon::kIconSide; ++row) {
    if (kArt[row].size() != icon::kIconSide) return false;
    for (std::size_t column = 0; column < icon::kIconSide; ++column)
      if (!IndexFor(kArt[row][column], image.at(column, row))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bmp>\n", argc > 0 ? argv[0] : "varnick_make_placeholder");
    return 2;
  }
  icon::IconImage image;
  if (!Draw(image)) {
    std::fprintf(stderr, "the placeholder art is not 32 x 32 characters of its legend\n");
    return 1;
  }
  try {
    icon::WriteBitmapFile(argv[1], icon::BitmapFileForImage(image));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
