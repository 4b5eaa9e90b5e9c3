// varnick-cli: the header editor's operations for scripts and builds.
//
// Sets up the parser, adds the rows of the command table (command.h), each
// with its own options, checks and run function, and runs the one named;
// the commands hand their work to the same header and icon code the window
// uses. Exit status: 0 when everything succeeded, 1 when any
// file failed, 2 for a usage error.
#include <CLI/CLI.hpp>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#endif

#include <exception>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/listed_files.h"
#include "cli/status.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace {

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

  const std::vector<std::unique_ptr<cli::Command>> commands = cli::Commands();
  for (const auto& command : commands) command->AddTo(app);

  // A long list of names to list goes past the parser (see listed_files.h).
  const int parsed = cli::ArgumentsToParse(argc, argv);
  try {
    app.parse(parsed, argv);
    for (const auto& command : commands) {
      if (command->Parsed()) command->Check(std::span<char* const>(argv + parsed, argv + argc));
    }
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as well, with status 0.
    const int code = app.exit(e);
    return code == 0 ? cli::kSuccess : cli::kUsageError;
  }

  for (const auto& command : commands) {
    if (command->Parsed()) return command->Run(std::cout, std::cerr);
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
