#include "cli/info.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/diagnose.h"
#include "cli/fields.h"
#include "cli/hex.h"
#include "gxe/header.h"
#include "platform/files.h"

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

// Reads a file's header as the window's Load does (its first 1156 bytes, or
// nothing when there are fewer), and the facts around it that a listing
// shows. The header and the length come from one open, so both describe the
// same file and a long listing opens each file once.
Examined Examine(const std::string& path) {
  Examined examined;
  examined.path = path;
  platform::ScopedFile file(platform::OpenRead(path));
  if (!file.valid()) {
    examined.error = DescribeOpenFailure(path, false);
    return examined;
  }
  if (const std::int64_t length = platform::Seek(file.get(), 0, platform::SeekOrigin::End); length >= 0) {
    examined.length = length;
  }
  constexpr auto kWanted = static_cast<std::int64_t>(gxe::kHeaderImageLength);
  if (platform::Seek(file.get(), 0, platform::SeekOrigin::Begin) != 0 ||
      platform::Read(file.get(), examined.header.bytes(), kWanted) != kWanted) {
    examined.error = DescribeTooShort(examined.length);
    return examined;
  }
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
  out << examined.path << '\n';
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

nlohmann::ordered_json ToJson(const Examined& examined) {
  nlohmann::ordered_json entry;
  entry["path"] = examined.path;
  entry["ok"] = examined.readable && examined.passesTypeTest;
  if (!examined.error.empty()) entry["error"] = examined.error;
  if (examined.length) entry["length"] = *examined.length;
  if (!examined.readable) return entry;

  const gxe::GxeHeader& h = examined.header;
  entry["passes_type_test"] = examined.passesTypeTest;
  entry["type_tag"] = {{"value", gxe::ReadLittleEndian32(h.Type_Tag)}, {"bytes", Hex(h.Type_Tag)}};
  if (!examined.passesTypeTest) return entry;
  for (const TextField& field : kTextFields) {
    const auto bytes = FieldBytes(h, field);
    entry[std::string(field.name)] = {{"text", FieldTextUtf8(h, field)},
                                            {"bytes", Hex(bytes)}};
  }
  entry["uninterpreted"] = {{"bytes", Hex(h.Uninterpreted)}};
  entry["icon_size"] = {{"value", gxe::IconSize(h)}, {"bytes", Hex(h.Game_Icon_Size)}};
  entry["frame_count"] = gxe::FrameCount(gxe::IconSize(h));
  return entry;
}

}  // namespace

ExitStatus RunInfo(const std::vector<std::string>& paths, bool json, std::ostream& out, std::ostream& err) {
  ExitStatus status = kSuccess;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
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
      files.push_back(ToJson(examined));
    } else {
      if (!first) out << '\n';
      WriteText(examined, out);
      first = false;
    }
  }
  if (json && out) {
    // Paths are the file system's bytes and need not be UTF-8; JSON must be.
    out << nlohmann::ordered_json{{"files", std::move(files)}}.dump(2, ' ', false,
                                                                    nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
  }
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
