#include "cli/whole_file.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/files.h"

namespace cli {

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  // The new content goes to a name of its own in the same folder, so that
  // the rename below stays on one file system and replaces the name at once.
  const fs::path target(path);
  std::random_device entropy;
  fs::path temporary;
  platform::FileHandle handle = platform::kInvalidHandle;
  for (int attempt = 0; attempt < 16 && handle == platform::kInvalidHandle; ++attempt) {
    temporary = target;
    temporary += ".tmp-" + std::to_string(entropy());
    handle = platform::CreateNew(temporary.string());
  }
  platform::ScopedFile file(handle);
  if (!file.valid()) return false;
  const bool written =
      platform::Write(file.get(), bytes.data(), static_cast<std::int64_t>(bytes.size())) ==
      static_cast<std::int64_t>(bytes.size());
  file.close();
  std::error_code ec;
  if (written) fs::rename(temporary, target, ec);
  if (!written || ec) {
    platform::Remove(temporary.string());
    return false;
  }
  return true;
}

}  // namespace cli
