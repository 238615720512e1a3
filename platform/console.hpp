#pragma once
// Console output: one UTF-8 line at a time on standard output, flushed as written,
// so progress reaches the user even when the run later fails.
#include <string_view>

namespace platform {

// Writes `line` and a line break to standard output and flushes. Never throws.
void print_line(std::string_view line);

// Writes `line` and a line break to standard error and flushes. Never throws.
void print_error_line(std::string_view line);

}  // namespace platform
