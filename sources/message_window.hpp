#pragma once
// What a stage needs of the message window: the question as a plain function, the
// answer, and the way a "終了" answer ends the run. The driver gives the Tk window;
// tests give scripted answers.
#include <functional>
#include <stdexcept>
#include <string>

namespace sources {

// The message window's answer: "続ける", "終了", or the close box (no button).
enum class Answer { Continue, Quit, None };

// Shows `message` and returns the answer. What it throws is the window's own.
using MessageWindow = std::function<Answer(const std::string& message)>;

// Thrown by a stage when the user answers "終了" inside it; the run ends at once
// with `exit_status`. No other error is caught by the run.
class QuitRun : public std::exception {
 public:
  explicit QuitRun(int exit_status) : exit_status_(exit_status) {}
  int exit_status() const { return exit_status_; }
  const char* what() const noexcept override { return "run ended by the user"; }

 private:
  int exit_status_;
};

}  // namespace sources
