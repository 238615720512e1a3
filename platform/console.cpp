/*
 * Writes a line and its break to a standard stream, then flushes at once.
 */
#include "platform/console.hpp"

#include <iostream>

namespace platform {

void print_line(std::string_view line) {
  std::cout << line << '\n' << std::flush;
}

void print_error_line(std::string_view line) {
  std::cerr << line << '\n' << std::flush;
}

}  // namespace platform
