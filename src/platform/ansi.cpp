#include "platform/ansi.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codepage_system.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char32_t kPrivateBase = 0xF700;  // U+F700 + byte: a byte that makes no character

// Lead bytes of the double-byte pages, as the pages define them.
bool IsLeadByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

// What each single byte stands for in a page, worked out once a page.
struct Page {
  int id = 1252;
  std::array<char32_t, 256> single{};          // for a byte that is no lead byte
  std::map<char32_t, unsigned char> fromSingle;  // and back
  std::array<std::string, 256> singleUtf8;     // `single` spelt in UTF-8, for speed
};

Page MakePage(int id) {
  Page page;
  page.id = id;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::optional<char32_t> c;
    if (b < 0x80) {
      c = static_cast<char32_t>(b);
    } else if (!IsLeadByte(id, byte)) {
      c = system_codepage::Decode(id, &byte, 1);
    }
    if (c && *c >= kPrivateBase && *c < kPrivateBase + 0x100) c.reset();  // keep that range to itself
    if (!c) c = b <= 0x9F ? static_cast<char32_t>(b) : kPrivateBase + static_cast<char32_t>(b);
    page.single[static_cast<std::size_t>(b)] = *c;
    AppendUtf8(page.singleUtf8[static_cast<std::size_t>(b)], *c);
    if (!IsLeadByte(id, byte)) page.fromSingle.emplace(*c, byte);
  }
  return page;
}

// The character a lead byte and its partner make, if the page also writes it
// back as a pair (some pages read pairs, such as their user-defined area,
// that they cannot write again: those make no character). Nor does a pair
// that reads as one of the private-use characters that stand for a lone
// byte (CP950 puts a vendor area there): each of its bytes stands alone.
std::optional<char32_t> PairCharacter(int codePage, unsigned char lead, unsigned char trail) {
  const unsigned char pair[2] = {lead, trail};
  const auto c = system_codepage::Decode(codePage, pair, 2);
  if (!c || (*c >= kPrivateBase && *c < kPrivateBase + 0x100)) return std::nullopt;
  if (system_codepage::Encode(codePage, *c).size() == 2) return c;
  return std::nullopt;
}

// Every pair of the page that reads as `c`, in the page's order; worked out
// once a page, for the few characters that have more than one spelling.
const std::vector<std::string>& Spellings(int codePage, char32_t c) {
  static std::map<int, std::map<char32_t, std::vector<std::string>>> byPage;
  auto [entry, made] = byPage.try_emplace(codePage);
  if (made) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsLeadByte(codePage, static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const auto l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
        if (const auto read = PairCharacter(codePage, l, t))
          entry->second[*read].push_back({static_cast<char>(l), static_cast<char>(t)});
      }
    }
  }
  static const std::vector<std::string> none;
  const auto found = entry->second.find(c);
  return found == entry->second.end() ? none : found->second;
}

std::optional<int>& Chosen() {
  static std::optional<int> chosen;
  return chosen;
}

const Page& Current() {
  static Page page = MakePage(1252);
  static bool made = false;
  const int id = CurrentCodePage();
  if (!made || page.id != id) {
    page = MakePage(id);
    made = true;
  }
  return page;
}

std::string LanguageOf(std::string_view locale) {
  std::string language;
  for (const char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    language += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return language;
}

}  // namespace

const std::vector<int>& SupportedCodePages() {
  static const std::vector<int> pages{874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  return pages;
}

bool IsSupportedCodePage(int codePage) {
  const auto& pages = SupportedCodePages();
  return std::find(pages.begin(), pages.end(), codePage) != pages.end();
}

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

int CodePageForLocale(std::string_view locale) {
  const std::string language = LanguageOf(locale);
  const std::string_view rest = locale.size() > language.size() ? locale.substr(language.size()) : std::string_view();
  static const std::map<std::string, int> byLanguage{
      {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"sr", 1251}, {"be", 1251}, {"mk", 1251}, {"kk", 1251},
      {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255},
      {"iw", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257},
      {"vi", 1258}, {"th", 874},  {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250},
      {"hr", 1250}, {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ja", 932},  {"ko", 949},
  };
  if (language == "zh") {
    const bool traditional = rest.starts_with("_TW") || rest.starts_with("_HK") || rest.starts_with("_MO") ||
                             rest.find("Hant") != std::string_view::npos;
    return traditional ? 950 : 936;
  }
  // Serbian in Latin letters has the Central European page, as on Windows.
  if (language == "sr" && rest.find("@latin") != std::string_view::npos) return 1250;
  const auto found = byLanguage.find(language);
  return found == byLanguage.end() ? 1252 : found->second;
}

int SystemCodePage() {
  if (const int own = system_codepage::OwnCodePage(); own != 0) return own;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return CodePageForLocale(value);
  }
  return 1252;
}

int CurrentCodePage() {
  if (!Chosen()) {
    const int system = SystemCodePage();
    Chosen() = IsSupportedCodePage(system) ? system : 1252;
  }
  return *Chosen();
}

void UseCodePage(int codePage) {
  if (IsSupportedCodePage(codePage)) Chosen() = codePage;
}

std::string AnsiToUtf8(std::string_view ansi) {
  const Page& page = Current();
  if (!IsDoubleByteCodePage(page.id)) {
    // Each byte is one character: written straight from the table, as a
    // listing of many files does it for every field.
    std::string out(ansi.size() * 3, '\0');
    char* to = out.data();
    for (const char b : ansi) {
      const std::string& utf8 = page.singleUtf8[static_cast<unsigned char>(b)];
      to = std::copy(utf8.begin(), utf8.end(), to);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
  }
  std::string out;
  out.reserve(ansi.size() * 2);
  for (std::size_t i = 0; i < ansi.size();) {
    const auto b = static_cast<unsigned char>(ansi[i]);
    if (IsLeadByte(page.id, b)) {
      // A lead byte and its partner make one character; without a valid
      // partner it stands alone, as its private-use character.
      if (i + 1 < ansi.size()) {
        if (const auto c = PairCharacter(page.id, b, static_cast<unsigned char>(ansi[i + 1]))) {
          AppendUtf8(out, *c);
          i += 2;
          continue;
        }
      }
      AppendUtf8(out, kPrivateBase + b);
      ++i;
      continue;
    }
    out += page.singleUtf8[b];
    ++i;
  }
  return out;
}

std::string EncodeCharacter(char32_t c) {
  if (c == 0) return {};
  const Page& page = Current();
  if (const auto found = page.fromSingle.find(c); found != page.fromSingle.end()) {
    return std::string(1, static_cast<char>(found->second));
  }
  if (c > kPrivateBase && c < kPrivateBase + 0x100) {
    const auto b = static_cast<unsigned char>(c - kPrivateBase);
    if (IsLeadByte(page.id, b)) return std::string(1, static_cast<char>(b));  // a lone lead byte, back as it was
  }
  if (!IsDoubleByteCodePage(page.id)) return {};
  const std::string bytes = system_codepage::Encode(page.id, c);
  // Only a real pair: a single byte would have been found above.
  return bytes.size() == 2 && IsLeadByte(page.id, static_cast<unsigned char>(bytes[0])) ? bytes : std::string();
}

std::string Utf8ToAnsi(std::string_view utf8, std::u32string* unencodable) {
  const int page = CurrentCodePage();
  std::string out;
  out.reserve(utf8.size());
  bool afterLoneLead = false;  // the last byte written is a lead byte that stood alone
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, i);
    std::string bytes = c == 0xFFFD ? std::string() : EncodeCharacter(c);
    if (bytes.empty()) {
      out += kUnencodableReplacement;
      if (unencodable) unencodable->push_back(c);
      afterLoneLead = false;
      continue;
    }
    if (afterLoneLead && bytes.size() == 2) {
      // A character with more than one spelling is written in its usual one;
      // where that would complete the lone lead byte before it into another
      // character, a spelling that leaves it alone is taken, as the text
      // read had it.
      const auto lead = static_cast<unsigned char>(out.back());
      const auto completes = [&](const std::string& spelling) {
        return PairCharacter(page, lead, static_cast<unsigned char>(spelling[0])).has_value();
      };
      if (completes(bytes)) {
        for (const std::string& spelling : Spellings(page, c)) {
          if (!completes(spelling)) {
            bytes = spelling;
            break;
          }
        }
      }
    }
    out += bytes;
    afterLoneLead = bytes.size() == 1 && c > kPrivateBase && c < kPrivateBase + 0x100 &&
                    IsLeadByte(page, static_cast<unsigned char>(bytes[0]));
  }
  return out;
}

}  // namespace platform
