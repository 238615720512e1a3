#pragma once
// Console output: one UTF-8 line at a time on standard output, flushed as written,
// so progress reaches the user even when the run later fails. The lines pass
// through a sink, so that tests can take them instead.
#include <functional>
#include <string_view>

namespace platform {

// Where console lines go: `line` takes print_line's, `error_line` print_error_line's.
// Neither may throw. The default writes to standard output and standard error.
struct ConsoleSink {
  std::function<void(std::string_view)> line;
  std::function<void(std::string_view)> error_line;
};

// Puts `sink` in place of the current sink and returns the one it replaces.
ConsoleSink replace_console_sink(ConsoleSink sink);

// Gives `line` and a line break to the sink (by default: standard output, flushed).
// Never throws.
void print_line(std::string_view line);

// Gives `line` and a line break to the sink's error end (by default: standard
// error, flushed). Never throws.
void print_error_line(std::string_view line);

}  // namespace platform
