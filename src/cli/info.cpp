#include "cli/info.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/command.h"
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
  const std::string* path = nullptr;
  bool readable = false;      // the header's fields were read, and the file is long enough to load
  bool passesTypeTest = false;
  std::string error;          // empty only for a readable GXE file
  std::optional<std::int64_t> length;
  gxe::GxeHeader header{};
};

// Reads what a listing shows of a file: its header's fields, where it is long
// enough for the window to load, and the facts around it. The fields and the
// length come from one open, so both describe the same file and a long
// listing opens each file once. Safe to run on several threads at once: the
// texts are decoded later, by the thread that writes.
void Examine(const std::string& path, Examined& examined) {
  // Everything but the header, which only a full read fills and only a
  // readable entry shows, starts afresh: the entry may hold another file's.
  examined.path = &path;
  examined.readable = false;
  examined.passesTypeTest = false;
  examined.error.clear();
  examined.length.reset();
  std::int64_t length = -1;
  switch (gxe::PeekFile(path, examined.header, length)) {
    case gxe::LoadResult::CannotOpen:
      examined.error = DescribeOpenFailure(path, false);
      return;
    case gxe::LoadResult::TooShort:
      if (length >= 0) examined.length = length;
      examined.error = DescribeTooShort(examined.length);
      return;
    case gxe::LoadResult::Loaded:
      break;
  }
  if (length >= 0) examined.length = length;
  examined.readable = true;
  examined.passesTypeTest = gxe::PassesTypeTest(examined.header);
  if (!examined.passesTypeTest) examined.error = DescribeWrongType(examined.header.Type_Tag);
}

// How many files are examined before their entries are written: enough to
// keep every thread busy, few enough that memory stays flat however many
// files are listed.
constexpr std::size_t kBatch = 512;

// The threads that examine files beside the one that writes the listing. A
// listing spends most of its time in the system calls of each file, which
// run side by side on several cores: one helper a core keeps them all busy,
// as the writer needs a core only now and then. A short listing is not worth
// starting threads for.
unsigned HelperThreads(std::size_t files) {
  if (files < 64) return 0;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// Examines paths into `into` (one entry each, in order). Up to `helpers`
// threads start at once, each taking the next file not yet taken; the
// caller joins in through Finish, once it has done its own work meanwhile.
class Examination {
 public:
  Examination(std::span<const std::string> paths, std::vector<Examined>& into, unsigned helpers)
      : paths_(paths), into_(into) {
    into_.resize(paths_.size());
    for (unsigned t = 0; t < helpers && t + 1 < paths_.size(); ++t) {
      try {
        helpers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there are do the rest
      }
    }
  }
  Examination(const Examination&) = delete;
  Examination& operator=(const Examination&) = delete;
  ~Examination() { Finish(); }

  // Examines what is left, then waits for the helpers' last files.
  void Finish() {
    Work();
    helpers_.clear();  // joins them
  }

 private:
  void Work() {
    for (std::size_t k; (k = next_.fetch_add(1, std::memory_order_relaxed)) < paths_.size();) {
      Examine(paths_[k], into_[k]);
    }
  }

  std::span<const std::string> paths_;
  std::vector<Examined>& into_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::jthread> helpers_;
};

// How many of the frames the icon size counts the file holds.
std::uint32_t FramesInFile(const Examined& examined) {
  return gxe::FramesInFile(gxe::IconSize(examined.header), static_cast<std::uint64_t>(examined.length.value_or(0)));
}

// Texts in the plain listing are shown as UTF-8, but a control character
// would break the listing's lines, so those appear as \xNN. The exact bytes
// are in the JSON form.
std::string Printable(std::string utf8) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\xC2'; };
  if (std::none_of(utf8.begin(), utf8.end(), control)) return utf8;  // the usual case, kept as it is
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

// Appends one file's entry of the plain listing.
void AppendText(const Examined& examined, std::string& out) {
  // Appended piece by piece: a listing of many files spends its time here.
  const auto line = [&out](std::string_view label, std::string_view text, std::string_view end = "\n") {
    out.append("  ").append(label).append(":").append(12 - label.size() - 1, ' ').append(text).append(end);
  };
  out.append(PrintablePath(*examined.path)).append("\n");
  if (!examined.readable) {
    line("error", examined.error);
    return;
  }
  const gxe::GxeHeader& h = examined.header;
  if (!examined.passesTypeTest) {
    line("type test", "fails (tag " + Hex(h.Type_Tag, " ") + ")");
  } else {
    line("type test", "passes");
    for (const TextField& field : kTextFields) line(field.name, Printable(FieldTextUtf8(h, field)));
    const std::uint32_t size = gxe::IconSize(h);
    const std::uint32_t count = gxe::FrameCount(size);
    line("icon size", std::to_string(size), " bytes, ");
    out.append(std::to_string(count)).append(count == 1 ? " frame" : " frames");
    // A file cut short, or a damaged icon size, must not pass for a large icon.
    const std::uint32_t held = FramesInFile(examined);
    if (held < count) out.append(", only ").append(std::to_string(held)).append(" in the file");
    out.append("\n");
  }
  if (examined.length) line("length", std::to_string(*examined.length), " bytes\n");
}

// Appends text as a JSON string. JSON text must be UTF-8: a byte that is not
// part of well-formed UTF-8 becomes U+FFFD (the caller keeps the exact bytes
// elsewhere where they matter).
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto plain = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  };
  if (std::all_of(text.begin(), text.end(), plain)) {  // the usual case, as it is
    out.append("\"").append(text).append("\"");
    return;
  }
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
    out.append("{\"value\": ").append(std::to_string(value)).append(", \"bytes\": \"").append(Hex(bytes)).append("\"}");
  };
  out += '{';
  // Paths are the file system's bytes: a path that is not UTF-8 is given as
  // a lossy text with its exact bytes in hex beside it.
  key("path");
  const std::string& path = *examined.path;
  AppendJsonString(out, path);
  if (!platform::IsUtf8(path)) {
    key("path_bytes");
    out += '"' + Hex({reinterpret_cast<const std::uint8_t*>(path.data()), path.size()}) + '"';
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
        out.append(", \"bytes\": \"").append(Hex(FieldBytes(h, field))).append("\"}");
      }
      key("uninterpreted");
      out.append("{\"bytes\": \"").append(Hex(h.Uninterpreted)).append("\"}");
      key("icon_size");
      valueAndBytes(gxe::IconSize(h), h.Game_Icon_Size);
      key("frame_count");
      out += std::to_string(gxe::FrameCount(gxe::IconSize(h)));
      key("frames_in_file");
      out += std::to_string(FramesInFile(examined));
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
  const unsigned helpers = HelperThreads(paths.size());
  const auto batchAt = [&paths](std::size_t begin) {
    return std::span(paths).subspan(begin, std::min(kBatch, paths.size() - begin));
  };
  // While one batch is written, helpers examine the next; the writer joins
  // them when it is done, so that no core waits on the other.
  std::vector<Examined> batch, coming;
  Examination(batchAt(0), batch, helpers).Finish();
  std::string entries;
  for (std::size_t begin = 0; begin < paths.size(); begin += kBatch) {
    const std::size_t after = begin + kBatch;
    std::optional<Examination> next;
    if (after < paths.size()) next.emplace(batchAt(after), coming, helpers);
    // Entries and failures go out in the order the files were given.
    entries.clear();
    for (const Examined& examined : batch) {
      if (!examined.error.empty()) {
        ReportFailure(err, *examined.path, examined.error);
        status = kFileFailed;
      }
      if (json) {
        entries += first ? "\n  " : ",\n  ";
        entries += ToJson(examined);
      } else {
        if (!first) entries += '\n';
        AppendText(examined, entries);
      }
      first = false;
    }
    out.write(entries.data(), static_cast<std::streamsize>(entries.size()));
    if (next) next->Finish();
    // Once the listing cannot be written (a full disk, a closed pipe), the
    // files after it would be read for nothing.
    if (!out) break;
    std::swap(batch, coming);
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

namespace {

class Info : public Command {
 public:
  Info() : Command("info", "Lists what the header of each file says") {}
  void Check(std::span<char* const> rest) override { files_.insert(files_.end(), rest.begin(), rest.end()); }
  ExitStatus Run(std::ostream& out, std::ostream& err) override {
    if (!codePage_.Apply(err)) return kUsageError;
    return RunInfo(files_, json_, out, err);
  }

 protected:
  void AddOptions(CLI::App& command) override {
    command.add_flag("--json", json_, "Write one JSON document that also carries each field's exact bytes in hex");
    command.add_option("FILE", files_, "GXE files to list")->required();
    codePage_.AddTo(command);
  }

 private:
  std::vector<std::string> files_;
  bool json_ = false;
  CodePageOption codePage_;
};

}  // namespace

std::unique_ptr<Command> InfoCommand() { return std::make_unique<Info>(); }

}  // namespace cli
