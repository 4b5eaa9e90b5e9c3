// varnick-cli: the header editor's operations for scripts and builds.
//
// Parses the command line and hands each command to the same header and icon
// code the window uses. Exit status: 0 when everything succeeded, 1 when any
// file failed, 2 for a usage error.
#include <CLI/CLI.hpp>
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
#include "cli/info.h"
#include "cli/status.h"
#include "cli/thumbnail.h"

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
  app.set_version_flag("--version", std::string(cli::kProgramName) + " " VARNICK_VERSION);
  app.require_subcommand(1);
  app.footer("Exit status: 0 when everything succeeded, 1 when any file failed, 2 for a usage error.");

  auto* info = app.add_subcommand("info", "Lists what the header of each file says");
  std::vector<std::string> infoFiles;
  bool json = false;
  info->add_flag("--json", json, "Write one JSON document that also carries each field's exact bytes in hex");
  info->add_option("FILE", infoFiles, "GXE files to list")->required();

  auto* set = app.add_subcommand("set", "Writes the named texts into an existing GXE file in place");
  std::string setFile;
  TextOptions setTexts;
  set->add_option("FILE", setFile, "The GXE file to change; only its first 108 bytes can change")->required();
  setTexts.AddTo(*set);

  auto* copy = app.add_subcommand("copy", "Writes a copy of a GXE file with the named texts");
  std::string source, target;
  bool copyForce = false;
  TextOptions copyTexts;
  copy->add_option("SOURCE", source, "The GXE file to copy")->required();
  copy->add_option("TARGET", target, "The copy to write")->required();
  copyTexts.AddTo(*copy);
  copy->add_flag("--force", copyForce, "Replace an existing target (never the source itself)");

  auto* icon = app.add_subcommand("icon", "Writes icon frames as 32 x 32, 256-colour bitmap files");
  std::string iconFile, output;
  std::uint32_t frame = 0;
  bool all = false;
  icon->add_option("FILE", iconFile, "The GXE file")->required();
  auto* which = icon->add_option_group("frames", "Which frames to write: exactly one of");
  auto* frameOption = which->add_option("--frame", frame, "Write frame N (counting from 0) to the file --output")
                           ->type_name("N");
  which->add_flag("--all", all, "Write every frame into the folder --output as frame-000.bmp, frame-001.bmp, ...");
  which->require_option(1);
  icon->add_option("--output", output, "The bitmap file to write, or with --all the folder")
      ->type_name("PATH")
      ->required();
  bool iconForce = false;
  icon->add_flag("--force", iconForce,
                 "Replace an existing bitmap; with --all, replace the folder's frame-NNN.bmp files and remove those "
                 "this file has no frame for");

  auto* thumbnail = app.add_subcommand(
      "thumbnail", "Writes icon frame 0 as a PNG picture scaled by whole pixels, for file managers");
  std::string thumbnailFile, thumbnailOutput;
  std::uint32_t size = 128;
  thumbnail->add_option("FILE", thumbnailFile, "The GXE file")->required();
  thumbnail->add_option("OUTPUT", thumbnailOutput, "The PNG file to write; an existing file is replaced whole")
      ->required();
  thumbnail
      ->add_option("--size", size,
                   "The side of the square the picture must fit: the icon is scaled up by the largest whole factor "
                   "that fits (128 gives 128 x 128, 100 gives 96 x 96); below 32 it is shrunk to N x N by taking "
                   "the pixel under each new pixel's centre")
      ->type_name("N")
      ->check(CLI::Range(cli::kMinThumbnailSize, cli::kMaxThumbnailSize))
      ->capture_default_str();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as well, with status 0.
    const int code = app.exit(e);
    return code == 0 ? cli::kSuccess : cli::kUsageError;
  }

  if (info->parsed()) return cli::RunInfo(infoFiles, json, std::cout, std::cerr);
  if (set->parsed()) return cli::RunSet(setFile, setTexts.Given(), std::cerr);
  if (copy->parsed()) return cli::RunCopy(source, target, copyTexts.Given(), copyForce, std::cerr);
  if (icon->parsed()) {
    return cli::RunIcon(iconFile, frameOption->count() > 0 ? std::optional<std::uint32_t>(frame) : std::nullopt,
                        output, iconForce, std::cerr);
  }
  if (thumbnail->parsed()) return cli::RunThumbnail(thumbnailFile, thumbnailOutput, size, std::cerr);
  return cli::kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    cli::ReportUsage(std::cerr, e.what());
    return cli::kFileFailed;
  }
}
