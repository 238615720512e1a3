#pragma once
// Console lines taken from the console's sink instead of the standard streams, as
// the console would show them (each line followed by its line break).
#include <string>

#include "platform/console.hpp"

namespace testsupport {

// Takes every console line while it lives; the sink it replaced comes back when it
// goes. Captures nest.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // What print_line and print_error_line gave so far.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  std::string out_;
  std::string err_;
  platform::ConsoleSink replaced_;
};

// A capture for the length of a few statements: capture_console() starts one,
// captured_out() ends it and gives what print_line gave meanwhile. Throws
// std::logic_error when started twice or ended without a start.
void capture_console();
std::string captured_out();

}  // namespace testsupport
