#pragma once
// What the run needs of its two windows, as plain functions, so that the run can be
// driven by the Tk windows, by tests and by the benchmark alike.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace driver {

// What the settings window returns, in its order.
struct RunSettings {
  std::optional<std::string> folder_path;
  std::optional<std::string> output_file_path;
  bool add_page = false;
  bool exist_w_e_file = false;
  double xratio = 1.0;
  double yratio = 1.0;
};

// The message window's answer: "続ける", "終了", or the close box (no button).
enum class Answer { Continue, Quit, None };

using MessageWindow = std::function<Answer(const std::string& message)>;

struct Windows {
  std::function<RunSettings()> select_folder_and_file;
  MessageWindow message;
};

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

}  // namespace driver
