// A file that a command makes new before the routine that writes it runs.
//
// The writing routines (gxe::SaveHeaderAs, icon::WriteBitmapFile) create
// their target with platform::Create, which empties any file already there.
// A command that must not replace an existing file cannot first test for one
// and then call them: a file that appears in between would be emptied. So the
// command makes the file itself, with "must not exist" semantics, before the
// routine runs. The new file is closed again at once, because the routine
// opens the path itself and the exclusive hold would shut it out; it then
// replaces this empty file, which is the command's own.
#pragma once

#include <sys/types.h>

#include <string>

namespace cli {

class NewFile {
 public:
  enum class Outcome {
    Made,          // an empty file is now at the path, and it is ours
    AlreadyThere,  // something (a file, a folder, a link, even a dangling one) is at the path; untouched
    Failed,        // nothing is at the path and nothing could be made there
  };

  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) = delete;
  // Removes the file made here unless it was kept (see Discard).
  ~NewFile();

  // Makes an empty file at path if nothing is there. Call once.
  Outcome Make(const std::string& path);

  // The write succeeded: the file stays.
  void Keep();

  // The write failed: removes the file made here, but only while the path
  // still names that very file, so whatever another program has put there
  // since stays. Gives whether it removed a file.
  bool Discard();

 private:
  std::string path_;  // empty when nothing was made or it was kept
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace cli
