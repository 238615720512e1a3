/*
 * Redirects the console's sink into strings for as long as a capture object lives. The two free
 * functions keep one such object between them.
 */
#include "tests/support/console_capture.hpp"

#include <memory>
#include <stdexcept>

namespace testsupport {

// The lambdas hold `this`, and the strings they fill are declared before replaced_, so they exist
// once the sink is in place.
ConsoleCapture::ConsoleCapture()
    : replaced_(platform::replace_console_sink({[this](std::string_view line) { (out_ += line) += '\n'; },
                                                [this](std::string_view line) { (err_ += line) += '\n'; }})) {}

ConsoleCapture::~ConsoleCapture() { platform::replace_console_sink(std::move(replaced_)); }

namespace {

std::unique_ptr<ConsoleCapture>& running() {
  static std::unique_ptr<ConsoleCapture> capture;
  return capture;
}

}  // namespace

void capture_console() {
  if (running()) throw std::logic_error("console already captured");
  running() = std::make_unique<ConsoleCapture>();
}

std::string captured_out() {
  if (!running()) throw std::logic_error("console not captured");
  // Copied before reset() destroys the string.
  std::string out = running()->out();
  running().reset();
  return out;
}

}  // namespace testsupport
