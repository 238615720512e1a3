#include "tests/support/run_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/Tolvaro.hpp"
#include "tests/support/support.hpp"

namespace testsupport {

RunOutcome run_captured(const driver::Dialogs& dialogs) {
  RunOutcome outcome;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  outcome.status = driver::run_reporting_errors(dialogs);
  outcome.out = lines(testing::internal::GetCapturedStdout());
  outcome.err = testing::internal::GetCapturedStderr();
  return outcome;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace testsupport
