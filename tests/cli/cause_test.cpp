// Every failure message names the real cause, from the error the system
// gave: a folder this user may not write, a sticky folder, a full disk, a
// file-size limit, a link to nowhere, a look-up that fails (a folder that
// may not be searched, a name too long, a loop of links), and a path that
// holds a newline.
// POSIX only: it needs other users, mounts and file-size limits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "cli/copy.h"
#include "cli/export_icon.h"
#include "cli/info.h"
#include "cli/set.h"
#include "cli/thumbnail.h"
#include "run_cli.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// How a case runs its command: as root (this test), as an unprivileged
// user, or under a file-size limit. The command runs in a child in the last
// two, and its messages come back through a pipe (a file would be cut off by
// the same limit).
enum class As { Root, Unprivileged, Limited };

std::string ErrorText(As as, const std::function<void(std::ostream&)>& command) {
  if (as == As::Root) {
    std::ostringstream err;
    command(err);
    return err.str();
  }
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "(no pipe)";
  const auto body = [&] {
    std::ostringstream err;
    command(err);
    const std::string text = err.str();
    return ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  };
  if (as == As::Unprivileged) {
    RunUnprivileged(body);
  } else {
    RunInChildWithFileSizeLimit(200, body);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  return text;
}

struct CauseCase {
  const char* name;
  As as;
  // Lays out the folder and gives the command's error text.
  std::function<std::string(const TempDir&, As)> run;
  std::string message;  // the whole message; DIR stands for the folder
};

class FailureCause : public testing::TestWithParam<CauseCase> {};

TEST_P(FailureCause, IsNamedAsTheSystemGaveIt) {
  const CauseCase& c = GetParam();
  TempDir dir;
  OpenToEveryone(dir.path());
  std::string expected = c.message;
  for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, dir.path().string());
  EXPECT_EQ(c.run(dir, c.as), expected);
}

std::string Copy(const TempDir& dir, As as, const std::string& target, bool force) {
  WriteAll(dir / "source.gxe", MakeGxe({.seed = 3}));
  fs::permissions(dir / "source.gxe", fs::perms::all);
  return ErrorText(as, [&](std::ostream& err) { cli::RunCopy(dir / "source.gxe", target, {}, force, err); });
}

std::string Thumbnail(const std::string& source, const std::string& output, As as) {
  WriteAll(source, MakeGxe({.seed = 4}));
  return ErrorText(as, [&](std::ostream& err) { cli::RunThumbnail(source, output, 128, err); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureCause,
    testing::Values(
        CauseCase{"CopyOverAWritableFileInAFolderTheUserMayNotWrite", As::Unprivileged,
                  [](const TempDir& dir, As as) {
                    fs::create_directory(dir / "closed");
                    WriteAll(dir / "closed/target.gxe", Bytes(10, 1));
                    fs::permissions(dir / "closed/target.gxe", fs::perms::all);
                    fs::permissions(dir / "closed", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                        fs::perms::others_read | fs::perms::others_exec);
                    return Copy(dir, as, dir / "closed/target.gxe", true);
                  },
                  "varnick-cli: DIR/closed/target.gxe: cannot be replaced: permission denied (this user may not make "
                  "files in its folder)\n"},
        CauseCase{"CopyOverAnotherUsersFileInAStickyFolder", As::Unprivileged,
                  [](const TempDir& dir, As as) {
                    fs::create_directory(dir / "sticky");
                    fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
                    WriteAll(dir / "sticky/target.gxe", Bytes(10, 1));
                    fs::permissions(dir / "sticky/target.gxe", fs::perms::all);
                    return Copy(dir, as, dir / "sticky/target.gxe", true);
                  },
                  "varnick-cli: DIR/sticky/target.gxe: the copy could not be put in place: permission denied (in a "
                  "folder such as /tmp only a file's owner may replace it); the target keeps its old content\n"},
        CauseCase{"ThumbnailUnderAFileSizeLimit", As::Limited,
                  [](const TempDir& dir, As as) { return Thumbnail(dir / "a.gxe", dir / "a.png", as); },
                  "varnick-cli: DIR/a.png: the picture could not be written and synced in full: this process's "
                  "file-size limit was reached; no target was left\n"},
        CauseCase{"ThumbnailOnAFullDisk", As::Root,
                  [](const TempDir& dir, As as) -> std::string {
                    SmallFileSystem small(64 * 1024);
                    if (!small.mounted()) return "(skipped: " + small.reason() + ")";
                    {
                      std::ofstream filler(small.file("filler"), std::ios::binary);
                      const std::string block(4096, 'x');
                      while (filler.write(block.data(), block.size())) {
                      }
                    }
                    std::string text = Thumbnail(dir / "a.gxe", small.file("a.png"), as);
                    const std::string place = small.file("a.png");
                    text.replace(text.find(place), place.size(), dir / "a.png");
                    return text;
                  },
                  "varnick-cli: DIR/a.png: the picture could not be written and synced in full: the disk is full; "
                  "no target was left\n"},
        CauseCase{"CopyOntoALinkToNowhereWithoutForce", As::Root,
                  [](const TempDir& dir, As as) {
                    fs::create_symlink(dir / "nowhere.gxe", dir / "link.gxe");
                    return Copy(dir, as, dir / "link.gxe", false);
                  },
                  "varnick-cli: DIR/link.gxe: is a broken symbolic link; nothing was written\n"},
        CauseCase{"CopyOntoALinkToNowhereWithForce", As::Root,
                  [](const TempDir& dir, As as) {
                    fs::create_symlink(dir / "nowhere.gxe", dir / "link.gxe");
                    return Copy(dir, as, dir / "link.gxe", true);
                  },
                  "varnick-cli: DIR/link.gxe: cannot be created: is a broken symbolic link\n"},
        // A look-up that fails is named by what the system said, never as
        // "is not a regular file".
        CauseCase{"InfoOfAFileInAFolderTheUserMayNotSearch", As::Unprivileged,
                  [](const TempDir& dir, As as) {
                    WriteAll(dir / "closed.gxe", MakeGxe({.seed = 5}));
                    fs::create_directory(dir / "closed");
                    fs::rename(dir / "closed.gxe", dir / "closed/a.gxe");
                    fs::permissions(dir / "closed", fs::perms::owner_all | fs::perms::others_read);
                    return ErrorText(as, [&](std::ostream& err) {
                      std::ostringstream out;
                      cli::RunInfo({dir / "closed/a.gxe"}, false, out, err);
                    });
                  },
                  "varnick-cli: DIR/closed/a.gxe: cannot be looked up: permission denied\n"},
        CauseCase{"CopyIntoAFolderTheUserMayNotSearch", As::Unprivileged,
                  [](const TempDir& dir, As as) {
                    fs::create_directory(dir / "closed");
                    fs::permissions(dir / "closed", fs::perms::owner_all | fs::perms::others_read);
                    return Copy(dir, as, dir / "closed/copy.gxe", false);
                  },
                  "varnick-cli: DIR/closed/copy.gxe: cannot be created: permission denied\n"},
        CauseCase{"SetOnANameTooLong", As::Root,
                  [](const TempDir& dir, As as) {
                    gxe::HeaderTexts texts;
                    texts.name = "x";
                    return ErrorText(as, [&](std::ostream& err) {
                      cli::RunSet(dir / (std::string(300, 'n') + ".gxe"), texts, err);
                    });
                  },
                  "varnick-cli: DIR/" + std::string(300, 'n') + ".gxe: cannot be looked up: the name is too long\n"},
        CauseCase{"IconExportOfALoopOfLinks", As::Root,
                  [](const TempDir& dir, As as) {
                    fs::create_symlink(dir / "b.gxe", dir / "a.gxe");
                    fs::create_symlink(dir / "a.gxe", dir / "b.gxe");
                    return ErrorText(as, [&](std::ostream& err) {
                      cli::RunIcon(dir / "a.gxe", 0, dir / "a.bmp", false, err);
                    });
                  },
                  "varnick-cli: DIR/a.gxe: cannot be looked up: a loop of symbolic links\n"},
        CauseCase{"ThumbnailOfALoopOfLinks", As::Root,
                  [](const TempDir& dir, As as) {
                    fs::create_symlink(dir / "b.gxe", dir / "a.gxe");
                    fs::create_symlink(dir / "a.gxe", dir / "b.gxe");
                    return ErrorText(as, [&](std::ostream& err) {
                      cli::RunThumbnail(dir / "a.gxe", dir / "a.png", 64, err);
                    });
                  },
                  "varnick-cli: DIR/a.gxe: cannot be looked up: a loop of symbolic links\n"},
        CauseCase{"PathWithANewLine", As::Root,
                  [](const TempDir& dir, As as) {
                    return ErrorText(as, [&](std::ostream& err) {
                      cli::RunCopy(dir / "new\nline.gxe", dir / "copy.gxe", {}, false, err);
                    });
                  },
                  "varnick-cli: DIR/new\\x0aline.gxe: no such file\n"}),
    [](const testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
