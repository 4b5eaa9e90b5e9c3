// The names set aside before parsing an info command line: only plain names
// at its end, never the first of them nor an option's value, and nothing for
// another command.
#include "cli/listed_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_cli.h"

namespace cli_test {
namespace {

struct SetAsideCase {
  std::vector<const char*> args;  // after the program's name
  int parsed;                     // arguments handed the parser, the program's name included
};

TEST(ListedFiles, SetsAsideOnlyTheTrailingPlainNamesButTheFirst) {
  const std::vector<SetAsideCase> cases{
      {{"info", "a", "b", "c"}, 3},
      {{"info", "a"}, 3},
      {{"info", "--json", "a", "b"}, 4},
      {{"info", "a", "b", "--json", "c", "d"}, 6},
      {{"info", "a", "b", "--json"}, 5},
      {{"info", "--code-page", "1251", "a", "b"}, 5},
      {{"info", "--code-page=1251", "a", "b"}, 4},
      {{"info", "--", "-a", "b", "c"}, 5},
      {{"info", "--", "a", "b"}, 4},
      {{"info", "set", "copy"}, 3},
      {{"info", "", "b"}, 3},
      {{"set", "a", "b", "c"}, 5},
      {{"--help", "info", "a", "b"}, 5},
      {{"info"}, 2},
  };
  for (const SetAsideCase& c : cases) {
    std::vector<const char*> argv{"varnick-cli"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* arg : c.args) line += std::string(" [") + arg + "]";
    EXPECT_EQ(cli::ArgumentsToParse(static_cast<int>(argv.size()), argv.data()), c.parsed) << line;
  }
}

// Whatever is set aside, the listing names every file once, in the order given.
TEST(ListedFiles, TheListingKeepsTheOrderAroundOptions) {
  TempDir dir;
  std::vector<std::string> names;
  for (const char* name : {"a", "b", "c", "d", "1251"}) {
    WriteAll(dir / name, MakeGxe({.title = name, .seed = 70}));
    names.push_back(dir / name);
  }
  const RunResult run = RunCli({"info", names[0], names[1], "--code-page", "1251", names[2], names[3], names[4]});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::size_t at = 0;
  for (const std::string& name : names) {
    const std::size_t found = run.out.find(name + "\n", at);
    EXPECT_NE(found, std::string::npos) << name;
    at = found == std::string::npos ? at : found;
  }
}

}  // namespace
}  // namespace cli_test
