// The icon command: its row of the command table. It writes frames as
// bitmap files (--output, export_icon.cpp), sets them from a picture
// (--import, import_icon.cpp) or draws them in the terminal (--show,
// show_icon.cpp).
#include <cstdint>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/export_icon.h"
#include "cli/import_icon.h"
#include "cli/show_icon.h"
#include "cli/terminal.h"

namespace cli {

namespace {

// Turns the parsed icon options into a call of one of three workers: import, show or export.
// AddOptions declares the options and binds them to the members, Check refuses combinations that
// the option relations cannot express, and Run converts the number texts and picks the worker.
// Both Check and Run read the option pointers that AddOptions sets, so it has to come first. The
// relations and Check together leave exactly one mode for Run to find.
class Icon : public Command {
 public:
  Icon()
      : Command("icon",
                "Writes icon frames as 32 x 32, 256-colour bitmap files (--output), sets them from a picture "
                "(--import), or draws them in the terminal (--show)") {}

  void Check(std::span<char* const>) override {
    if (!outputOption_->count() && !importOption_->count() && !showOption_->count()) {
      throw CLI::ValidationError("icon", "give one of --output, --import and --show");
    }
    // RunIcon takes a missing frame number to mean every frame, so without this test a plain
    // --output x.bmp would export the whole icon into a folder named x.bmp.
    if (outputOption_->count() && !frameOption_->count() && !allOption_->count()) {
      throw CLI::ValidationError("--output", "give --frame N or --all to say which frames to write");
    }
  }

  ExitStatus Run(std::ostream& out, std::ostream& err) override {
    // Stays empty when --frame is absent, and each mode reads that its own way: import starts at
    // frame 0, while RunIcon exports all frames.
    std::optional<std::uint32_t> givenFrame;
    // Tests the count, not the text, so an empty --frame value still goes through the number check
    // instead of passing for no frame.
    if (frameOption_->count() > 0) {
      givenFrame = NumberOption("--frame", frameText_, 0, UINT32_MAX, err);
      if (!givenFrame) return kUsageError;
    }
    if (importOption_->count() > 0) {
      // The upper limit of 255 is what lets the value be narrowed to one byte below; 256 would
      // wrap to 0.
      const auto transparent = NumberOption("--transparent", transparentText_, 0, 255, err);
      if (!transparent) return kUsageError;
      // Filled by position: dither_ and dryRun_ are both bool, so swapping them would still
      // compile.
      const ImportOptions options{picture_, givenFrame.value_or(0), static_cast<std::uint8_t>(*transparent), dither_,
                                  dryRun_};
      return RunImport(file_, options, out, err);
    }
    if (show_) {
      const ShowStyle style = ColourTerminalOutput() ? ShowStyle::Colour : ShowStyle::Plain;
      return RunShow(file_, givenFrame, all_, style, out, err);
    }
    // Only --output is left here, and an empty givenFrame now means --all was given.
    return RunIcon(file_, givenFrame, output_, force_, err);
  }

 protected:
  void AddOptions(CLI::App& icon) override {
    icon.add_option("FILE", file_, "The GXE file")->required();
    // Taken as text and read by the tool's own strict rule: CLI11 would read
    // "010" as octal and "0x10" as hexadecimal.
    frameOption_ = icon.add_option("--frame", frameText_,
                             "The frame, in decimal digits counting from 0: the one --output writes or --show draws, "
                             "or the first one --import sets (default 0 for --import and --show)")
                 ->type_name("N");
    allOption_ = icon.add_flag("--all", all_,
                         "Every frame: --output writes them into a folder as frame-000.bmp, frame-001.bmp, "
                         "...; --show draws them all");
    // CLI11 applies an exclusion in both directions, so one call per pair is enough.
    frameOption_->excludes(allOption_);
    outputOption_ = icon.add_option("--output", output_, "The bitmap file to write, or with --all the folder")
                  ->type_name("PATH");
    CLI::Option* force =
        icon.add_flag("--force", force_,
                      "With --output: replace an existing bitmap; with --all, replace the folder's frame-NNN.bmp "
                      "files and remove those this file has no frame for");
    importOption_ = icon.add_option("--import", picture_,
                              "Set frame N (default 0) from a 32 x 32 PNG, BMP or GIF picture, in place; an animated "
                              "GIF sets frames N, N+1, ... in a whole new copy of the file that takes its name when "
                              "complete. Colours map to the nearest palette colour by eye (Oklab); palette colours "
                              "map exactly")
                  ->type_name("IMAGE");
    CLI::Option* dither = icon.add_flag("--dither", dither_,
                                        "With --import: spread each pixel's colour error onto its neighbours "
                                        "(Floyd-Steinberg), so areas keep their average colour");
    CLI::Option* dryRun = icon.add_flag("--dry-run", dryRun_,
                                        "With --import: write nothing; print for each frame how many pixels map "
                                        "exactly and the mean and largest colour error (Oklab distance x 100)");
    CLI::Option* transparent = icon.add_option("--transparent", transparentText_,
                                               "With --import: the palette index that fully transparent pixels take, "
                                               "0 to 255 (default 0)")
                                   ->type_name("INDEX");
    showOption_ = icon.add_flag("--show", show_,
                          "Draw the frame (or with --all every frame) in the terminal in 24-bit colour; "
                          "as plain text when NO_COLOR is set or the output is no terminal");
    // With the next line this rules out every pair of the three modes, so the order of the tests
    // in Run does not matter.
    outputOption_->excludes(importOption_)->excludes(showOption_);
    importOption_->excludes(showOption_)->excludes(allOption_);
    // Unlike an exclusion, this works one way: --output does not require --force. Since --output
    // excludes the other modes, --force is refused with them too.
    force->needs(outputOption_);
    for (CLI::Option* importOnly : {dither, dryRun, transparent}) importOnly->needs(importOption_);
  }

 private:
  // CLI11 writes parsed values through references to these members, so the object must stay in
  // place until parsing ends.
  std::string file_, output_, picture_;
  std::string frameText_;
  // Parsed like a given value when --transparent is absent, so it must remain a valid number.
  std::string transparentText_ = "0";
  bool all_ = false, show_ = false, force_ = false, dither_ = false, dryRun_ = false;
  CLI::Option* frameOption_ = nullptr;
  CLI::Option* allOption_ = nullptr;
  CLI::Option* outputOption_ = nullptr;
  CLI::Option* importOption_ = nullptr;
  CLI::Option* showOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> IconCommand() { return std::make_unique<Icon>(); }

}  // namespace cli
