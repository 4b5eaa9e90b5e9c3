// Draws the program's two pictures and writes each as an icon bitmap file:
//
//   varnick_make_pictures placeholder resources/placeholder.bmp
//   varnick_make_pictures mainicon resources/mainicon.bmp
//
// The placeholder is what the icon view shows until a GXE file is loaded: a
// sheet of paper with a folded corner and a few lines of text, a quiet "no
// icon yet". The main icon is the window and taskbar icon: a bold V under a
// header strip on a dark tile. Both are drawn here as character art so that a
// maintainer can read and change them; each character names one palette index.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "icon/bitmap_file.h"

namespace {

constexpr std::string_view kPlaceholderArt[icon::kIconSide] = {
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

constexpr std::string_view kMainIconArt[icon::kIconSide] = {
    "................................",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    ".kknnnnnnnnnnnnnnnnnnnnnnnnnnkk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnnwwwwwwwwwwwwwwwwwwwwwwnnnk.",
    ".knnnwwgggwggwggggwwwwwwwwwnnnk.",
    ".knnnwwwwwwwwwwwwwwwwwwwwwwnnnk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnnnyyynnnnnnnnnnnnnnyyynnnnk.",
    ".knnnnyyynnnnnnnnnnnnnnyyynnnnk.",
    ".knnnnnyyynnnnnnnnnnnnyyynnnnnk.",
    ".knnnnnyyynnnnnnnnnnnnyyynnnnnk.",
    ".knnnnnnyyynnnnnnnnnnyyynnnnnnk.",
    ".knnnnnnyyynnnnnnnnnnyyynnnnnnk.",
    ".knnnnnnnyyynnnnnnnnyyynnnnnnnk.",
    ".knnnnnnnyyynnnnnnnnyyynnnnnnnk.",
    ".knnnnnnnnyyynnnnnnyyynnnnnnnnk.",
    ".knnnnnnnnyyynnnnnnyyynnnnnnnnk.",
    ".knnnnnnnnnyyynnnnyyynnnnnnnnnk.",
    ".knnnnnnnnnyyynnnnyyynnnnnnnnnk.",
    ".knnnnnnnnnnyyynnyyynnnnnnnnnnk.",
    ".knnnnnnnnnnyyynnyyynnnnnnnnnnk.",
    ".knnnnnnnnnnnyyyyyynnnnnnnnnnnk.",
    ".knnnnnnnnnnnyyyyyynnnnnnnnnnnk.",
    ".knnnnnnnnnnnnyyyynnnnnnnnnnnnk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".knnnnnnnnnnnnnnnnnnnnnnnnnnnnk.",
    ".kknnnnnnnnnnnnnnnnnnnnnnnnnnkk.",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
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
    case 'k': index = Index(0, 0, 0); return true;  // tile outline, black
    case 'n': index = Index(1, 1, 2); return true;  // tile, (51, 51, 168)
    case 'w': index = Index(7, 7, 3); return true;  // header strip, white
    case 'g': index = Index(3, 3, 1); return true;  // header text, (102, 102, 84)
    case 'y': index = Index(7, 6, 0); return true;  // the V, (255, 204, 0)
    default: return false;
  }
}

bool Draw(const std::string_view (&art)[icon::kIconSide], icon::IconImage& image) {
  for (std::size_t row = 0; row < icon::kIconSide; ++row) {
    if (art[row].size() != icon::kIconSide) return false;
    for (std::size_t column = 0; column < icon::kIconSide; ++column)
      if (!IndexFor(art[row][column], image.at(column, row))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc == 3 ? argv[1] : "";
  if (which != "placeholder" && which != "mainicon") {
    std::fprintf(stderr, "usage: %s placeholder|mainicon <output.bmp>\n", argc > 0 ? argv[0] : "varnick_make_pictures");
    return 2;
  }
  icon::IconImage image;
  if (!Draw(which == "placeholder" ? kPlaceholderArt : kMainIconArt, image)) {
    std::fprintf(stderr, "the %s art is not 32 x 32 characters of its legend\n", argv[1]);
    return 1;
  }
  switch (icon::WriteBitmapFile(argv[2], icon::BitmapFileForImage(image))) {
    case icon::BitmapWriteResult::Written:
      return 0;
    case icon::BitmapWriteResult::TargetExists:
    case icon::BitmapWriteResult::CannotCreate:
      std::fprintf(stderr, "Cannot create file %s\n", argv[2]);
      return 1;
    case icon::BitmapWriteResult::WriteError:
      std::fprintf(stderr, "Stream write error\n");
      return 1;
  }
  return 1;
}
