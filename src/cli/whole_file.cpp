#include "cli/whole_file.h"

#include "platform/files.h"

namespace cli {

WholeFileResult WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Written beside the target under a name of its own, synced, and only then
  // put in place, so the name never holds a part-written picture.
  platform::StagedFile staged(path, platform::PlaceMode::Replace);
  if (!staged.valid()) return WholeFileResult::CannotCreate;
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (platform::Write(staged.handle(), bytes.data(), size) != size || !staged.Commit()) {
    return WholeFileResult::WriteError;
  }
  return WholeFileResult::Written;
}

}  // namespace cli
