/*
 * Builds the list of commands and carries out the options that several of them share. The AddTo of
 * an option class runs before parsing and binds the parser to the object's members, so the object
 * must stay in place until its command has run. After parsing, Given and Apply read the option
 * counts, through the pointers AddTo stored, to tell an option that was given from one left out.
 */
#include "cli/command.h"

#include "cli/numbers.h"
#include "platform/ansi.h"

namespace cli {

void Command::AddTo(CLI::App& app) {
  command_ = app.add_subcommand(name_, description_);
  AddOptions(*command_);
}

std::vector<std::unique_ptr<Command>> Commands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(InfoCommand());
  commands.push_back(SetCommand());
  commands.push_back(CopyCommand());
  commands.push_back(IconCommand());
  commands.push_back(ThumbnailCommand());
  return commands;
}

void TextOptions::AddTo(CLI::App& command) {
  // The index k ties a row of kTextFields to its value and its option; Given relies on the same
  // pairing.
  for (std::size_t k = 0; k < kTextFields.size(); ++k) {
    const TextField& field = kTextFields[k];
    options_[k] = command.add_option("--" + std::string(field.name), values_[k],
                                     "The " + std::string(field.name) + ", at most " + std::to_string(field.width) +
                                         " characters of the code page");
  }
}

gxe::HeaderTexts TextOptions::Given() const {
  gxe::HeaderTexts given;
  for (std::size_t k = 0; k < kTextFields.size(); ++k) {
    if (options_[k]->count() > 0) given.*kTextFields[k].text = values_[k];
  }
  return given;
}

void CodePageOption::AddTo(CLI::App& command) {
  const std::string help =
      "The code page of the header texts: 874, 932, 936, 949, 950 or 1250 to 1258 (default: the system's, " +
      std::to_string(platform::SystemCodePage()) + " here)";
  option_ = command.add_option("--code-page", text_, help)->type_name("N");
}

bool CodePageOption::Apply(std::ostream& err) const {
  if (option_->count() == 0) return true;
  // The range is only a first sieve: 1000 passes it and is left to IsSupportedCodePage, while 0 or
  // 70000 yields no value here.
  const auto page = ParseDecimal(text_, 1, 65535);
  if (!page || !platform::IsSupportedCodePage(static_cast<int>(*page))) {
    ReportUsage(err, "--code-page: \"" + text_ +
                         "\" is not a code page varnick-cli reads: give 874, 932, 936, 949, 950 or 1250 to 1258");
    return false;
  }
  platform::UseCodePage(static_cast<int>(*page));
  return true;
}

std::optional<std::uint32_t> NumberOption(const char* option, const std::string& text, std::uint32_t least,
                                          std::uint32_t most, std::ostream& err) {
  const auto value = ParseDecimal(text, least, most);
  if (!value) ReportUsage(err, DescribeBadNumber(option, text, least, most));
  return value;
}

}  // namespace cli
