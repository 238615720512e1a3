#pragma once
// A whole run with its console captured, for the end-to-end tests.
#include <string>
#include <vector>

#include "driver/dialogs.hpp"

namespace testsupport {

struct RunOutcome {
  int status = 0;
  std::vector<std::string> out;  // standard output, line by line
  std::string err;               // standard error
};

// Runs the whole sequence with `dialogs` as the program does (errors become the
// report on standard error and status 1) and returns what it printed.
RunOutcome run_captured(const driver::Dialogs& dialogs);

// True when `line` is one of `lines`.
bool has_line(const std::vector<std::string>& lines, const std::string& line);

}  // namespace testsupport
