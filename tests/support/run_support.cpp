/*
 * Runs the program's sequence under a console capture and packs the status and the printed text
 * into one outcome.
 */
#include "tests/support/run_support.hpp"

#include <algorithm>

#include "driver/Tolvaro.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/support.hpp"

namespace testsupport {

RunOutcome run_captured(const driver::Dialogs& dialogs) {
  RunOutcome outcome;
  // In place before the run starts, and read before it goes out of scope.
  const ConsoleCapture console;
  outcome.status = driver::run_reporting_errors(dialogs);
  outcome.out = lines(console.out());
  outcome.err = console.err();
  return outcome;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace testsupport
