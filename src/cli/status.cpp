#include "cli/status.h"

#include "cli/hex.h"

namespace cli {
namespace {

bool EscapedInPath(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string PrintablePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    const auto c = static_cast<unsigned char>(path[k]);
    if (EscapedInPath(c)) {
      out += "\\x";
      out += Hex({&c, 1});
    } else if (c == '\\') {
      const auto next = k + 1 < path.size() ? static_cast<unsigned char>(path[k + 1]) : 0;
      const bool ambiguous = k + 1 < path.size() && (next == '\\' || next == 'x' || EscapedInPath(next));
      out += ambiguous ? "\\\\" : "\\";
    } else {
      out += path[k];
    }
  }
  return out;
}

}  // namespace cli
