// varnick-cli icon --show: 24-bit colour half blocks on a terminal that
// decode back to the frame's exact colours, and plain text, with no escape
// codes at all, under NO_COLOR or into a pipe.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_cli.h"
#include "icon/palette.h"

namespace cli_test {
namespace {

constexpr std::string_view kUpperHalfBlock = "\xE2\x96\x80";
constexpr std::string_view kRamp = " .:-=+*#%@";

enum class Output { Terminal, Pipe };

struct Shown {
  int exitStatus = -1;
  std::string out;  // with the terminal's carriage returns removed
};

#ifdef _WIN32
// The Windows build is tested headless under Wine, with no console to draw
// on: only the piped form is checked there.
constexpr bool kTerminals = false;
constexpr const char* kNoTerminal = "no console to draw on in the headless Windows test run";

Shown Show(const std::vector<std::string>& arguments, Output output, std::optional<std::string> noColour) {
  if (output != Output::Pipe || noColour) throw std::logic_error("only a pipe, with NO_COLOR unset, here");
  const RunResult run = RunCli(arguments);
  Shown shown;
  shown.exitStatus = run.exitStatus;
  for (char c : run.out) {
    if (c != '\r') shown.out += c;
  }
  return shown;
}
#else
constexpr bool kTerminals = true;
constexpr const char* kNoTerminal = "";

// Runs varnick-cli with its standard output on a new pseudo-terminal or a
// pipe, NO_COLOR set to noColour (or unset), and collects what it writes.
Shown Show(const std::vector<std::string>& arguments, Output output, std::optional<std::string> noColour) {
  std::vector<std::string> argvStrings{VARNICK_CLI_PATH};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int reader = -1;
  pid_t pid = -1;
  if (output == Output::Terminal) {
    pid = ::forkpty(&reader, nullptr, nullptr, nullptr);
  } else {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    pid = ::fork();
    if (pid == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
    } else {
      ::close(ends[1]);
      reader = ends[0];
    }
  }
  if (pid < 0) throw std::runtime_error("cannot start varnick-cli");
  if (pid == 0) {
    if (noColour) {
      ::setenv("NO_COLOR", noColour->c_str(), 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  // Read until the writer is gone (a pseudo-terminal says so with EIO), with
  // a generous deadline so that a hung program fails the test, not the run.
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{reader, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reader);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_FALSE(timedOut) << "varnick-cli did not finish";
  Shown shown;
  shown.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (char c : out) {
    if (c != '\r') shown.out += c;
  }
  return shown;
}
#endif

using Colour = std::array<int, 3>;
using Drawing = std::vector<std::vector<Colour>>;  // rows top first

Colour PaletteColour(std::uint8_t index) {
  const icon::RgbColor c = icon::IconPalette[index];
  return {c.red, c.green, c.blue};
}

// The picture of frame n, from the layout: the pixel in column x and row y
// (0 = top) is frame byte 32 x + 31 - y.
Drawing FramePicture(const Bytes& file, std::uint32_t n) {
  Drawing picture(32, std::vector<Colour>(32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) picture[y][x] = PaletteColour(file[132 + 1024 * n + 32 * x + 31 - y]);
  return picture;
}

// Reads the terminal drawing back as a terminal would: SGR sequences set the
// foreground (38;2;R;G;B) and background (48;2;R;G;B) or reset them (0); each
// upper half block shows the foreground above the background. Lines without
// half blocks (frame headings) are skipped; every 16 drawn lines are a frame.
std::vector<Drawing> DecodeColour(const std::string& text) {
  std::vector<Drawing> frames;
  std::vector<std::pair<Colour, Colour>> line;
  std::vector<std::vector<std::pair<Colour, Colour>>> lines;
  Colour fg{-1, -1, -1}, bg{-1, -1, -1};
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\x1b') {
      EXPECT_EQ(text.substr(i, 2), "\x1b[");
      const std::size_t end = text.find('m', i);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unterminated escape";
        break;
      }
      std::vector<int> params;
      std::stringstream fields(text.substr(i + 2, end - i - 2));
      for (std::string field; std::getline(fields, field, ';');) params.push_back(std::stoi(field));
      for (std::size_t k = 0; k < params.size(); ++k) {
        if ((params[k] == 38 || params[k] == 48) && k + 4 < params.size() && params[k + 1] == 2) {
          (params[k] == 38 ? fg : bg) = {params[k + 2], params[k + 3], params[k + 4]};
          k += 4;
        } else if (params[k] == 0) {
          fg = bg = {-1, -1, -1};
        } else {
          ADD_FAILURE() << "unexpected SGR parameter " << params[k];
        }
      }
      i = end + 1;
    } else if (text.compare(i, kUpperHalfBlock.size(), kUpperHalfBlock) == 0) {
      line.emplace_back(fg, bg);
      i += kUpperHalfBlock.size();
    } else if (text[i] == '\n') {
      EXPECT_EQ(fg[0], -1) << "colours not reset at the line's end";
      if (!line.empty()) lines.push_back(line);
      line.clear();
      ++i;
    } else {
      if (!line.empty()) ADD_FAILURE() << "stray character in a drawn line";
      ++i;
    }
  }
  for (std::size_t at = 0; at + 16 <= lines.size(); at += 16) {
    Drawing picture(32);
    for (std::size_t t = 0; t < 16; ++t) {
      for (const auto& [upper, lower] : lines[at + t]) {
        picture[2 * t].push_back(upper);
        picture[2 * t + 1].push_back(lower);
      }
    }
    frames.push_back(picture);
  }
  EXPECT_EQ(lines.size() % 16, 0u);
  return frames;
}

double Lightness(const Colour& c) {
  const auto linear = [](int c8) {
    const double v = c8 / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double r = linear(c[0]), g = linear(c[1]), b = linear(c[2]);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
}

// The plain form: exactly 32 lines of 32 ramp characters, and a brighter
// palette colour never drawn with a darker character than a dimmer one.
void ExpectPlainForm(const std::string& text, const Drawing& picture) {
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "escape codes in the plain form";
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 32u) << text;
  std::vector<std::pair<double, std::size_t>> seen;  // lightness, ramp rank
  for (std::size_t y = 0; y < 32; ++y) {
    ASSERT_EQ(lines[y].size(), 32u) << "line " << y;
    for (std::size_t x = 0; x < 32; ++x) {
      const std::size_t rank = kRamp.find(lines[y][x]);
      ASSERT_NE(rank, std::string_view::npos) << "character " << lines[y][x];
      seen.emplace_back(Lightness(picture[y][x]), rank);
    }
  }
  std::sort(seen.begin(), seen.end());
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k - 1].second, seen[k].second);
  // The frames drawn here hold black and white: the two ends of the ramp.
  EXPECT_EQ(seen.front().second, 0u) << "the darkest colour is not drawn blank";
  EXPECT_EQ(seen.back().second, kRamp.size() - 1) << "the brightest colour is not drawn as @";
}

GxeFixture ThreeFrames() {
  GxeFixture fixture;
  fixture.iconSize = 3 * 1024;
  fixture.framesPresent = 3;
  fixture.seed = 7;
  return fixture;
}

TEST(IconShow, TerminalDrawingDecodesToTheFramesExactColours) {
  if (!kTerminals) GTEST_SKIP() << kNoTerminal;
  TempDir dir;
  const std::string path = dir / "icon.gxe";
  const Bytes file = MakeGxe(ThreeFrames());
  WriteAll(path, file);
  for (const std::optional<std::string>& noColour : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    SCOPED_TRACE(noColour ? "NO_COLOR empty" : "NO_COLOR unset");
    const Shown shown = Show({"icon", path, "--show", "--frame", "1"}, Output::Terminal, noColour);
    EXPECT_EQ(shown.exitStatus, 0);
    const std::vector<Drawing> frames = DecodeColour(shown.out);
    ASSERT_EQ(frames.size(), 1u) << shown.out;
    EXPECT_EQ(frames[0], FramePicture(file, 1));
  }
}

TEST(IconShow, AllDrawsEveryFrameInOrder) {
  if (!kTerminals) GTEST_SKIP() << kNoTerminal;
  TempDir dir;
  const std::string path = dir / "icon.gxe";
  const Bytes file = MakeGxe(ThreeFrames());
  WriteAll(path, file);
  const Shown shown = Show({"icon", path, "--show", "--all"}, Output::Terminal, std::nullopt);
  EXPECT_EQ(shown.exitStatus, 0);
  const std::vector<Drawing> frames = DecodeColour(shown.out);
  ASSERT_EQ(frames.size(), 3u);
  for (std::uint32_t n = 0; n < 3; ++n) EXPECT_EQ(frames[n], FramePicture(file, n)) << "frame " << n;
}

TEST(IconShow, NoColorAndAPipeGivePlainTextWithoutEscapes) {
  TempDir dir;
  const std::string path = dir / "icon.gxe";
  Bytes file = MakeGxe(ThreeFrames());
  // Frame 2 holds every index four times, black and white included.
  for (std::size_t k = 0; k < 1024; ++k) file[132 + 2048 + k] = static_cast<std::uint8_t>(k * 5);
  WriteAll(path, file);
  const std::vector<std::string> arguments{"icon", path, "--show", "--frame", "2"};

  const Shown piped = Show(arguments, Output::Pipe, std::nullopt);
  EXPECT_EQ(piped.exitStatus, 0);
  ExpectPlainForm(piped.out, FramePicture(file, 2));

  if (!kTerminals) return;
  const Shown noColour = Show(arguments, Output::Terminal, "1");
  EXPECT_EQ(noColour.exitStatus, 0);
  ExpectPlainForm(noColour.out, FramePicture(file, 2));
  EXPECT_EQ(piped.out, noColour.out);
}

TEST(IconShow, FrameTheIconSizeDoesNotCountIsRefused) {
  TempDir dir;
  const std::string path = dir / "icon.gxe";
  WriteAll(path, MakeGxe(ThreeFrames()));
  const RunResult run = RunCli({"icon", path, "--show", "--frame", "3"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("frame 3 does not exist"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace cli_test
