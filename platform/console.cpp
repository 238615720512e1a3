#include "platform/console.hpp"

#include <iostream>
#include <utility>

namespace platform {

namespace {

ConsoleSink standard_streams() {
  return {[](std::string_view line) { std::cout << line << '\n'
                                                << std::flush; },
          [](std::string_view line) { std::cerr << line << '\n'
                                                << std::flush; }};
}

ConsoleSink& current_sink() {
  static ConsoleSink sink = standard_streams();
  return sink;
}

}  // namespace

ConsoleSink replace_console_sink(ConsoleSink sink) { return std::exchange(current_sink(), std::move(sink)); }

void print_line(std::string_view line) { current_sink().line(line); }

void print_error_line(std::string_view line) { current_sink().error_line(line); }

}  // namespace platform
