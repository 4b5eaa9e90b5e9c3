// The browser's decoders (TextDecoder), which the WHATWG Encoding standard
// defines as these Windows code pages (windows-874, Shift_JIS as Windows-31J,
// GBK, EUC-KR as the unified Hangul page 949, Big5), or as supersets of
// them. Each page is read once into a table of every byte and every pair;
// writing goes through the table turned round, the first spelling of a
// character in byte order being its usual one.
#include "codepage_browser.h"

#include <emscripten.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace platform::browser_codepage {
namespace {

const char* LabelOf(int codePage) {
  switch (codePage) {
    case 874: return "windows-874";
    case 932: return "shift_jis";
    case 936: return "gbk";
    case 949: return "euc-kr";
    case 950: return "big5";
    default: return nullptr;
  }
}

// Fills `out` (65536 entries): out[b] for a single byte b >= 0x80, out[lead
// * 256 + trail] for a pair; 0 where the bytes make no single character.
EM_JS(void, varnick_read_code_page, (const char* label, std::int32_t* out, bool pairs), {
  const decoder = new TextDecoder(UTF8ToString(label));
  const table = HEAP32.subarray(out >> 2, (out >> 2) + 65536);
  table.fill(0);
  const one = function(bytes) {
    const text = decoder.decode(bytes);
    const code = text.codePointAt(0);
    if (code === undefined || code === 0xFFFD || text.length !== (code > 0xFFFF ? 2 : 1)) return 0;
    return code;
  };
  for (let b = 0x80; b <= 0xFF; ++b) table[b] = one(new Uint8Array([b]));
  if (!pairs) return;
  for (let lead = 0x81; lead <= 0xFE; ++lead) {
    for (let trail = 0x40; trail <= 0xFE; ++trail) table[lead * 256 + trail] = one(new Uint8Array([lead, trail]));
  }
});

struct Table {
  std::vector<std::int32_t> read = std::vector<std::int32_t>(65536);
  std::unordered_map<char32_t, std::string> write;
};

const Table& TableOf(int codePage) {
  static std::map<int, Table> tables;
  auto [entry, made] = tables.try_emplace(codePage);
  Table& table = entry->second;
  if (made) {
    varnick_read_code_page(LabelOf(codePage), table.read.data(), codePage != 874);
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (table.read[b] != 0) table.write.try_emplace(static_cast<char32_t>(table.read[b]), std::string(1, static_cast<char>(b)));
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const std::int32_t c = table.read[lead * 256 + trail];
        if (c != 0) table.write.try_emplace(static_cast<char32_t>(c), std::string{static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }
  return table;
}

}  // namespace

bool Converts(int codePage) { return LabelOf(codePage) != nullptr; }

std::optional<char32_t> Decode(int codePage, const unsigned char* bytes, std::size_t count) {
  if (count == 1 && bytes[0] < 0x80) return static_cast<char32_t>(bytes[0]);
  const Table& table = TableOf(codePage);
  std::int32_t c = 0;
  if (count == 1) c = table.read[bytes[0]];
  if (count == 2 && bytes[0] >= 0x81 && bytes[1] >= 0x40 && bytes[1] != 0xFF) c = table.read[bytes[0] * 256 + bytes[1]];
  if (c == 0) return std::nullopt;
  return static_cast<char32_t>(c);
}

std::string Encode(int codePage, char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  const Table& table = TableOf(codePage);
  const auto found = table.write.find(c);
  return found == table.write.end() ? std::string() : found->second;
}

}  // namespace platform::browser_codepage
