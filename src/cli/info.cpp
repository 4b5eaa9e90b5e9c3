#include "cli/info.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/diagnose.h"
#include "cli/fields.h"
#include "cli/hex.h"
#include "gxe/fileops.h"
#include "platform/ansi.h"
#include "platform/utf8.h"
#include "gxe/header.h"

namespace cli {
namespace {

struct Examined {
  std::string path;
  bool readable = false;      // the header was read in full
  bool passesTypeTest = false;
  std::string error;          // empty only for a readable GXE file
  std::optional<std::int64_t> length;
  gxe::GxeHeader header{};
};

// Reads a file's header through the window's own Load (its first 1156
// bytes, or nothing when there are fewer), and the facts around it that a
// listing shows. The header and the length come from one open, so both
// describe the same file and a long listing opens each file once.
Examined Examine(const std::string& path) {
  Examined examined;
  examined.path = path;
  std::int64_t length = -1;
  switch (gxe::LoadFile(path, examined.header, length)) {
    case gxe::LoadResult::CannotOpen:
      examined.error = DescribeOpenFailure(path, false);
      return examined;
    case gxe::LoadResult::TooShort:
      if (length >= 0) examined.length = length;
      examined.error = DescribeTooShort(examined.length);
      return examined;
    case gxe::LoadResult::Loaded:
      break;
  }
  if (length >= 0) examined.length = length;
  examined.readable = true;
  examined.passesTypeTest = gxe::PassesTypeTest(examined.header);
  if (!examined.passesTypeTest) examined.error = DescribeWrongType(examined.header.Type_Tag);
  return examined;
}

// Texts in the plain listing are shown as UTF-8, but a control character
// would break the listing's lines, so those appear as \xNN. The exact bytes
// are in the JSON form.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto c = static_cast<unsigned char>(utf8[k]);
    // C1 controls arrive as the two-byte sequences C2 80 to C2 9F.
    const bool c1 = c == 0xC2 && k + 1 < utf8.size() && static_cast<unsigned char>(utf8[k + 1]) < 0xA0;
    const std::uint8_t control = c1 ? static_cast<std::uint8_t>(utf8[k + 1]) : c;
    if (c < 0x20 || c == 0x7F || c1) {
      out += "\\x";
      out += Hex({&control, 1});
      if (c1) ++k;
    } else {
      out += utf8[k];
    }
  }
  return out;
}

void WriteText(const Examined& examined, std::ostream& out) {
  out << PrintablePath(examined.path) << '\n';
  if (!examined.readable) {
    out << "  error:      " << examined.error << '\n';
    return;
  }
  const gxe::GxeHeader& h = examined.header;
  if (!examined.passesTypeTest) {
    out << "  type test:  fails (tag " << Hex(h.Type_Tag, " ") << ")\n";
  } else {
    out << "  type test:  passes\n";
    for (const TextField& field : kTextFields) {
      const std::string label = std::string(field.name) + ":";
      out << "  " << label << std::string(12 - label.size(), ' ') << Printable(FieldTextUtf8(h, field)) << '\n';
    }
    const std::uint32_t size = gxe::IconSize(h);
    const std::uint32_t count = gxe::FrameCount(size);
    out << "  icon size:  " << size << " bytes, " << count << (count == 1 ? " frame\n" : " frames\n");
  }
  if (examined.length) out << "  length:     " << *examined.length << " bytes\n";
}

// Appends text as a JSON string. JSON text must be UTF-8: a byte that is not
// part of well-formed UTF-8 becomes U+FFFD (the caller keeps the exact bytes
// elsewhere where they matter).
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 0x80) {
      // The length of the well-formed sequence starting here, or 0.
      std::size_t length = 0;
      for (std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{4}}) {
        if (k + n <= text.size() && platform::IsUtf8(text.substr(k, n))) {
          length = n;
          break;
        }
      }
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++k;
      } else {
        out.append(text.substr(k, length));
        k += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kDigits[c >> 4];
          out += kDigits[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++k;
  }
  out += '"';
}

// One file's entry as a single line of JSON. Written by hand rather than
// built as a document first: a listing of many files spends its time here.
std::string ToJson(const Examined& examined) {
  std::string out;
  out.reserve(1024);
  const auto key = [&out](std::string_view name) {
    out += out.size() > 1 ? ", \"" : "\"";
    out += name;
    out += "\": ";
  };
  const auto valueAndBytes = [&out](std::uint64_t value, std::span<const std::uint8_t> bytes) {
    out += "{\"value\": " + std::to_string(value) + ", \"bytes\": \"" + Hex(bytes) + "\"}";
  };
  out += '{';
  // Paths are the file system's bytes: a path that is not UTF-8 is given as
  // a lossy text with its exact bytes in hex beside it.
  key("path");
  AppendJsonString(out, examined.path);
  if (!platform::IsUtf8(examined.path)) {
    key("path_bytes");
    out += '"' + Hex({reinterpret_cast<const std::uint8_t*>(examined.path.data()), examined.path.size()}) + '"';
  }
  key("ok");
  out += examined.readable && examined.passesTypeTest ? "true" : "false";
  if (!examined.error.empty()) {
    key("error");
    AppendJsonString(out, examined.error);
  }
  if (examined.length) {
    key("length");
    out += std::to_string(*examined.length);
  }
  if (examined.readable) {
    const gxe::GxeHeader& h = examined.header;
    key("passes_type_test");
    out += examined.passesTypeTest ? "true" : "false";
    key("type_tag");
    valueAndBytes(gxe::ReadLittleEndian32(h.Type_Tag), h.Type_Tag);
    if (examined.passesTypeTest) {
      for (const TextField& field : kTextFields) {
        key(field.name);
        out += "{\"text\": ";
        AppendJsonString(out, FieldTextUtf8(h, field));
        out += ", \"bytes\": \"" + Hex(FieldBytes(h, field)) + "\"}";
      }
      key("uninterpreted");
      out += "{\"bytes\": \"" + Hex(h.Uninterpreted) + "\"}";
      key("icon_size");
      valueAndBytes(gxe::IconSize(h), h.Game_Icon_Size);
      key("frame_count");
      out += std::to_string(gxe::FrameCount(gxe::IconSize(h)));
    }
  }
  out += '}';
  return out;
}

}  // namespace

ExitStatus RunInfo(const std::vector<std::string>& paths, bool json, std::ostream& out, std::ostream& err) {
  ExitStatus status = kSuccess;
  // The JSON document goes out one file at a time, one line each, so that
  // memory does not grow with the number of files.
  // The code page the texts were decoded with, so that a reader of the
  // document knows what the fields' bytes mean.
  if (json) out << "{\"code_page\": " << platform::CurrentCodePage() << ", \"files\": [";
  bool first = true;
  for (const std::string& path : paths) {
    // Once the listing cannot be written (a full disk, a closed pipe), the
    // files after it would be read for nothing.
    if (!out) break;
    const Examined examined = Examine(path);
    if (!examined.error.empty()) {
      ReportFailure(err, path, examined.error);
      status = kFileFailed;
    }
    if (json) {
      out << (first ? "\n  " : ",\n  ") << ToJson(examined);
    } else {
      if (!first) out << '\n';
      WriteText(examined, out);
    }
    first = false;
  }
  if (json) out << (first ? "]}\n" : "\n]}\n");
  // A listing is the command's whole result: a script reading it must not
  // take a cut-off listing for a complete one, so a failed write is a failure.
  out.flush();
  if (!out) {
    ReportUsage(err, "the listing could not be written in full to its output");
    return kFileFailed;
  }
  return status;
}

}  // namespace cli
