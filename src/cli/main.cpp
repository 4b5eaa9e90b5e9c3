// varnick-cli: the header editor's operations for scripts and builds.
//
// Parses the command line and hands each command to the same header and icon
// code the window uses. Exit status: 0 when everything succeeded, 1 when any
// file failed, 2 for a usage error.
#include <CLI/CLI.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/edit.h"
#include "cli/export_icon.h"
#include "cli/fields.h"
#include "cli/import_icon.h"
#include "cli/info.h"
#include "cli/listed_files.h"
#include "cli/numbers.h"
#include "cli/show_icon.h"
#include "cli/status.h"
#include "cli/terminal.h"
#include "cli/thumbnail.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace {

// The three text options shared by set and copy. CLI11 fills plain strings;
// whether an option was given at all is read from its count, so that an empty
// text (which clears a field) differs from a field left alone.
struct TextOptions {
  std::array<std::string, cli::kTextFields.size()> values;
  std::array<CLI::Option*, cli::kTextFields.size()> options{};

  void AddTo(CLI::App& command) {
    for (std::size_t k = 0; k < cli::kTextFields.size(); ++k) {
      const cli::TextField& field = cli::kTextFields[k];
      options[k] = command.add_option("--" + std::string(field.name), values[k],
                                      "The " + std::string(field.name) + ", at most " + std::to_string(field.width) +
                                          " characters of the code page");
    }
  }

  // The given texts, still UTF-8.
  gxe::HeaderTexts Given() const {
    gxe::HeaderTexts given;
    for (std::size_t k = 0; k < cli::kTextFields.size(); ++k) {
      if (options[k]->count() > 0) given.*cli::kTextFields[k].text = values[k];
    }
    return given;
  }
};

int Run(int argc, char** argv) {
  CLI::App app{"Reads and writes the header of GXE program files: the ID, title and company texts, "
               "and the icon frames. Texts are UTF-8 on the command line and are stored in the code page.",
               std::string(cli::kProgramName)};
  // The same arguments mean the same on every system: "/x" is a path on
  // Windows too, never an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string(cli::kProgramName) + " " VARNICK_VERSION);
  app.require_subcommand(1);
  app.footer("Exit status: 0 when everything succeeded, 1 when any file failed, 2 for a usage error.");

  auto* info = app.add_subcommand("info", "Lists what the header of each file says");
  std::vector<std::string> infoFiles;
  bool json = false;
  info->add_flag("--json", json, "Write one JSON document that also carries each field's exact bytes in hex");
  info->add_option("FILE", infoFiles, "GXE files to list")->required();
  // The code page of the header texts: the system's unless given.
  std::string codePageText;
  const std::string codePageHelp =
      "The code page of the header texts: 874, 932, 936, 949, 950 or 1250 to 1258 (default: the system's, " +
      std::to_string(platform::SystemCodePage()) + " here)";
  auto* infoCodePage = info->add_option("--code-page", codePageText, codePageHelp)->type_name("N");

  auto* set = app.add_subcommand("set", "Writes the named texts into an existing GXE file in place");
  std::string setFile;
  TextOptions setTexts;
  set->add_option("FILE", setFile, "The GXE file to change; only its first 108 bytes can change")->required();
  setTexts.AddTo(*set);
  auto* setCodePage = set->add_option("--code-page", codePageText, codePageHelp)->type_name("N");

  auto* copy = app.add_subcommand("copy", "Writes a copy of a GXE file with the named texts");
  std::string source, target;
  bool copyForce = false;
  TextOptions copyTexts;
  copy->add_option("SOURCE", source, "The GXE file to copy")->required();
  copy->add_option("TARGET", target, "The copy to write")->required();
  copyTexts.AddTo(*copy);
  copy->add_flag("--force", copyForce, "Replace an existing target (never the source itself)");
  auto* copyCodePage = copy->add_option("--code-page", codePageText, codePageHelp)->type_name("N");

  auto* icon = app.add_subcommand(
      "icon", "Writes icon frames as 32 x 32, 256-colour bitmap files (--output), sets them from a picture "
              "(--import), or draws them in the terminal (--show)");
  std::string iconFile, output, picture;
  // Taken as text and read by the tool's own strict rule: CLI11 would read
  // "010" as octal and "0x10" as hexadecimal.
  std::string frameText;
  bool all = false;
  icon->add_option("FILE", iconFile, "The GXE file")->required();
  auto* frameOption =
      icon->add_option("--frame", frameText,
                       "The frame, in decimal digits counting from 0: the one --output writes or --show draws, or the first one "
                       "--import sets (default 0 for --import and --show)")
          ->type_name("N");
  auto* allFlag = icon->add_flag("--all", all,
                                 "Every frame: --output writes them into a folder as frame-000.bmp, frame-001.bmp, "
                                 "...; --show draws them all");
  frameOption->excludes(allFlag);
  auto* outputOption = icon->add_option("--output", output, "The bitmap file to write, or with --all the folder")
                           ->type_name("PATH");
  bool iconForce = false;
  auto* forceFlag =
      icon->add_flag("--force", iconForce,
                     "With --output: replace an existing bitmap; with --all, replace the folder's frame-NNN.bmp "
                     "files and remove those this file has no frame for");
  auto* importOption =
      icon->add_option("--import", picture,
                       "Set frame N (default 0) from a 32 x 32 PNG, BMP or GIF picture, in place; an animated GIF "
                       "sets frames N, N+1, ... Colours map to the nearest palette colour by eye (Oklab); palette "
                       "colours map exactly")
          ->type_name("IMAGE");
  bool dither = false, dryRun = false;
  std::string transparentText = "0";
  auto* ditherFlag = icon->add_flag("--dither", dither,
                                    "With --import: spread each pixel's colour error onto its neighbours "
                                    "(Floyd-Steinberg), so areas keep their average colour");
  auto* dryRunFlag = icon->add_flag("--dry-run", dryRun,
                                    "With --import: write nothing; print for each frame how many pixels map "
                                    "exactly and the mean and largest colour error (Oklab distance x 100)");
  auto* transparentOption = icon->add_option("--transparent", transparentText,
                                             "With --import: the palette index that fully transparent pixels take, "
                                             "0 to 255 (default 0)")
                                ->type_name("INDEX");
  bool show = false;
  auto* showFlag = icon->add_flag("--show", show,
                                  "Draw the frame (or with --all every frame) in the terminal in 24-bit colour; "
                                  "as plain text when NO_COLOR is set or the output is no terminal");
  outputOption->excludes(importOption)->excludes(showFlag);
  importOption->excludes(showFlag)->excludes(allFlag);
  forceFlag->needs(outputOption);
  for (CLI::Option* importOnly : {ditherFlag, dryRunFlag, transparentOption}) importOnly->needs(importOption);

  auto* thumbnail = app.add_subcommand(
      "thumbnail", "Writes icon frame 0 as a PNG picture scaled by whole pixels, for file managers");
  std::string thumbnailFile, thumbnailOutput;
  // Numbers are taken as text and read by the tool's own rule (cli/numbers.h).
  std::string sizeText = std::to_string(cli::kDefaultThumbnailSize);
  thumbnail->add_option("FILE", thumbnailFile, "The GXE file")->required();
  thumbnail->add_option("OUTPUT", thumbnailOutput, "The PNG file to write; an existing file is replaced whole")
      ->required();
  thumbnail
      ->add_option("--size", sizeText,
                   "The side of the square the picture must fit: the icon is scaled up by the largest whole factor "
                   "that fits (128 gives 128 x 128, 100 gives 96 x 96); below 32 it is shrunk to N x N by taking "
                   "the pixel under each new pixel's centre")
      ->type_name("N")
      ->capture_default_str();

  // A long list of names to list goes past the parser (see listed_files.h).
  const int parsed = cli::ArgumentsToParse(argc, argv);
  try {
    app.parse(parsed, argv);
    if (info->parsed()) infoFiles.insert(infoFiles.end(), argv + parsed, argv + argc);
    if (icon->parsed()) {
      if (!outputOption->count() && !importOption->count() && !showFlag->count()) {
        throw CLI::ValidationError("icon", "give one of --output, --import and --show");
      }
      if (outputOption->count() && !frameOption->count() && !allFlag->count()) {
        throw CLI::ValidationError("--output", "give --frame N or --all to say which frames to write");
      }
    }
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as well, with status 0.
    const int code = app.exit(e);
    return code == 0 ? cli::kSuccess : cli::kUsageError;
  }

  // Every number option follows one rule: decimal digits only, in range.
  const auto number = [](const char* option, const std::string& text, std::uint32_t least,
                         std::uint32_t most) -> std::optional<std::uint32_t> {
    const auto value = cli::ParseDecimal(text, least, most);
    if (!value) cli::ReportUsage(std::cerr, cli::DescribeBadNumber(option, text, least, most));
    return value;
  };

  if (infoCodePage->count() > 0 || setCodePage->count() > 0 || copyCodePage->count() > 0) {
    const auto page = cli::ParseDecimal(codePageText, 1, 65535);
    if (!page || !platform::IsSupportedCodePage(static_cast<int>(*page))) {
      cli::ReportUsage(std::cerr, "--code-page: \"" + codePageText +
                                      "\" is not a code page varnick-cli reads: give 874, 932, 936, 949, 950 or "
                                      "1250 to 1258");
      return cli::kUsageError;
    }
    platform::UseCodePage(static_cast<int>(*page));
  }

  if (info->parsed()) return cli::RunInfo(infoFiles, json, std::cout, std::cerr);
  if (set->parsed()) return cli::RunSet(setFile, setTexts.Given(), std::cerr);
  if (copy->parsed()) return cli::RunCopy(source, target, copyTexts.Given(), copyForce, std::cerr);
  if (icon->parsed()) {
    std::optional<std::uint32_t> givenFrame;
    if (frameOption->count() > 0) {
      givenFrame = number("--frame", frameText, 0, UINT32_MAX);
      if (!givenFrame) return cli::kUsageError;
    }
    if (importOption->count() > 0) {
      const auto transparent = number("--transparent", transparentText, 0, 255);
      if (!transparent) return cli::kUsageError;
      const cli::ImportOptions options{picture, givenFrame.value_or(0), static_cast<std::uint8_t>(*transparent), dither,
                                       dryRun};
      return cli::RunImport(iconFile, options, std::cout, std::cerr);
    }
    if (show) {
      const cli::ShowStyle style = cli::ColourTerminalOutput() ? cli::ShowStyle::Colour : cli::ShowStyle::Plain;
      return cli::RunShow(iconFile, givenFrame, all, style, std::cout, std::cerr);
    }
    return cli::RunIcon(iconFile, givenFrame, output, iconForce, std::cerr);
  }
  if (thumbnail->parsed()) {
    const auto size = number("--size", sizeText, cli::kMinThumbnailSize, cli::kMaxThumbnailSize);
    if (!size) return cli::kUsageError;
    return cli::RunThumbnail(thumbnailFile, thumbnailOutput, *size, std::cerr);
  }
  return cli::kUsageError;
}

int Main(int argc, char** argv) {
  platform::TreatFileSizeLimitAsWriteError();
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    cli::ReportUsage(std::cerr, e.what());
    return cli::kFileFailed;
  }
}

}  // namespace

#ifdef _WIN32
// The arguments come from the system as UTF-16 (wmain, linked with
// -municode), never through the ANSI code page, which cannot spell most
// names; inside, as on every system, they are UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int k = 0; k < argc; ++k) arguments.push_back(platform::WideToUtf8(argv[k]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  // Output is UTF-8, byte for byte as on Linux: a console shows it as such,
  // and a file or pipe gets "\n" line ends, not "\r\n".
  ::SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return Main(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
