#include "cli/terminal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return ::isatty(STDOUT_FILENO) == 1;
#endif
}

// A Windows console reads escape sequences only once asked to; elsewhere
// terminals always do.
bool EnableTerminalEscapes() {
#ifdef _WIN32
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
  if (!SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  SetConsoleOutputCP(CP_UTF8);
  return true;
#else
  return true;
#endif
}

}  // namespace

bool ColourTerminalOutput() {
  // https://no-color.org: present and not empty means no colour.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return false;
  return StandardOutputIsTerminal() && EnableTerminalEscapes();
}

}  // namespace cli
