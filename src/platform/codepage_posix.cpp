// Conversions through glibc's iconv, which has every code page Varnick
// reads. One converter a code page and direction, opened on first use and
// reset before each character, so no shift state carries over.
#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

#include "codepage_system.h"
#ifdef __EMSCRIPTEN__
#include "codepage_browser.h"
#endif

namespace platform::system_codepage {
namespace {

// The converters opened so far, closed when the program ends.
struct Converters {
  std::map<std::pair<int, bool>, iconv_t> open;
  ~Converters() {
    for (const auto& [key, converter] : open) {
      if (converter != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter);
    }
  }
};

iconv_t Converter(int codePage, bool toCodePage) {
  static Converters converters;
  const auto key = std::make_pair(codePage, toCodePage);
  const auto found = converters.open.find(key);
  if (found != converters.open.end()) return found->second;
  const std::string name = "CP" + std::to_string(codePage);
  const iconv_t converter = toCodePage ? ::iconv_open(name.c_str(), "UTF-32LE") : ::iconv_open("UTF-32LE", name.c_str());
  converters.open.emplace(key, converter);
  return converter;
}

// Converts all of in, or gives false.
bool Convert(iconv_t converter, const char* in, std::size_t inSize, char* out, std::size_t& outSize) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* source = const_cast<char*>(in);
  char* target = out;
  std::size_t left = outSize;
  if (::iconv(converter, &source, &inSize, &target, &left) == static_cast<std::size_t>(-1) || inSize != 0) return false;
  // Whatever a stateful page still holds back belongs to this character.
  if (::iconv(converter, nullptr, nullptr, &target, &left) == static_cast<std::size_t>(-1)) return false;
  outSize -= left;
  return true;
}

}  // namespace

std::optional<char32_t> Decode(int codePage, const unsigned char* bytes, std::size_t count) {
#ifdef __EMSCRIPTEN__
  if (browser_codepage::Converts(codePage)) return browser_codepage::Decode(codePage, bytes, count);
#endif
  char out[16];
  std::size_t size = sizeof out;
  if (!Convert(Converter(codePage, false), reinterpret_cast<const char*>(bytes), count, out, size) || size != 4) {
    return std::nullopt;
  }
  const auto byte = [&](int k) { return static_cast<char32_t>(static_cast<unsigned char>(out[k])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::string Encode(int codePage, char32_t c) {
#ifdef __EMSCRIPTEN__
  if (browser_codepage::Converts(codePage)) return browser_codepage::Encode(codePage, c);
#endif
  const char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                      static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
  char out[8];
  std::size_t size = sizeof out;
  if (!Convert(Converter(codePage, true), in, sizeof in, out, size) || size == 0 || size > 2) return {};
  return std::string(out, size);
}

int OwnCodePage() { return 0; }

}  // namespace platform::system_codepage
