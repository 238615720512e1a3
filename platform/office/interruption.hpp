#pragma once
// The end of the program on an interruption (SIGINT, SIGTERM or SIGHUP) while
// office work is under way. The offices that the program started run in process
// groups of their own, so the terminal's Ctrl-C never reaches them: without this
// they, their profiles and the workbook pieces would outlive the program.
#include <functional>

namespace office::detail {

// While one of these lives, the three signals end the program: a thread of its own
// runs every registered clean-up in the order of registration, then the program
// exits with status 128 + the signal's number. A registration made while that goes
// on waits for the end. When the last one goes, the signals' earlier dispositions
// come back.
class OnInterruption {
 public:
  explicit OnInterruption(std::function<void()> clean_up);
  ~OnInterruption();
  OnInterruption(const OnInterruption&) = delete;
  OnInterruption& operator=(const OnInterruption&) = delete;

 private:
  long id_;
};

}  // namespace office::detail
