#pragma once
// ASCII case for the few tests that accept any case (file extensions, the Office
// applications' names). Bytes outside A-Z, UTF-8 sequences among them, stay as they are.
#include <string>

namespace platform {

// `c` with A-Z turned to a-z.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with ascii_lower applied to every byte.
std::string ascii_lower(std::string text);

}  // namespace platform
