#include "cli/listed_files.h"

#include <string_view>

namespace cli {

int ArgumentsToParse(int argc, const char* const* argv) {
  if (argc < 3 || std::string_view(argv[1]) != "info") return argc;
  int first = argc;  // the first of the trailing run of plain names
  while (first > 2 && argv[first - 1][0] != '-') --first;
  // The one option of info that takes a separate value: its value is no name.
  if (std::string_view(argv[first - 1]) == "--code-page") ++first;
  // The first name stays for the parser to see.
  return first < argc ? first + 1 : argc;
}

}  // namespace cli
