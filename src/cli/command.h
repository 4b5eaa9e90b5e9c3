// varnick-cli's commands as a table: each command a row, in the file named
// for it, that brings its own arguments and options, the checks the parser
// cannot make, and what runs it. main.cpp only sets up the parser, adds the
// rows and runs the one that was named, the way fields.h describes the text
// fields once for every command.
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/fields.h"
#include "cli/status.h"
#include "gxe/header.h"

namespace cli {

class Command {
 public:
  Command(const char* name, std::string description) : name_(name), description_(std::move(description)) {}
  virtual ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Adds the command to the parser, with its arguments and options.
  void AddTo(CLI::App& app);
  // Whether the command line named this command.
  bool Parsed() const { return command_ && command_->parsed(); }
  // After the parser, inside its error handling: what it cannot check itself
  // (throws CLI::ValidationError, a usage error). `rest` holds the names set
  // aside before parsing (see listed_files.h).
  virtual void Check(std::span<char* const> /*rest*/) {}
  // Runs the command as the command line gave it.
  virtual ExitStatus Run(std::ostream& out, std::ostream& err) = 0;

 protected:
  virtual void AddOptions(CLI::App& command) = 0;

 private:
  const char* name_;
  std::string description_;
  CLI::App* command_ = nullptr;
};

// The rows, in the order the help lists them, each made in its own file.
std::vector<std::unique_ptr<Command>> Commands();
std::unique_ptr<Command> InfoCommand();       // info.cpp
std::unique_ptr<Command> SetCommand();        // set.cpp
std::unique_ptr<Command> CopyCommand();       // copy.cpp
std::unique_ptr<Command> IconCommand();       // icon.cpp
std::unique_ptr<Command> ThumbnailCommand();  // thumbnail.cpp

// The options that more than one command takes.

// The three text options of set and copy. CLI11 fills plain strings;
// whether an option was given at all is read from its count, so that an
// empty text (which clears a field) differs from a field left alone.
class TextOptions {
 public:
  void AddTo(CLI::App& command);
  // The given texts, still UTF-8.
  gxe::HeaderTexts Given() const;

 private:
  std::array<std::string, kTextFields.size()> values_;
  std::array<CLI::Option*, kTextFields.size()> options_{};
};

// --code-page N: the code page of the header texts, the system's unless
// given.
class CodePageOption {
 public:
  void AddTo(CLI::App& command);
  // Uses the code page given, if one was; false, with the usage error said
  // on err, when it is none that varnick-cli reads.
  bool Apply(std::ostream& err) const;

 private:
  std::string text_;
  CLI::Option* option_ = nullptr;
};

// Every number option follows one rule: decimal digits only, in range
// (cli/numbers.h). The value, or nothing with the usage error said on err.
std::optional<std::uint32_t> NumberOption(const char* option, const std::string& text, std::uint32_t least,
                                          std::uint32_t most, std::ostream& err);

}  // namespace cli
