// The command-line tool's tests run the built program; everything else they
// share with the other test folders.
#pragma once

#include <string>
#include <vector>

#include "system_test_support.h"
#include "test_support.h"

namespace cli_test {

using namespace testing_support;

// Runs the built varnick-cli with the given arguments and waits for it.
inline RunResult RunCli(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
  return RunProgram(VARNICK_CLI_PATH, arguments, options);
}

}  // namespace cli_test
