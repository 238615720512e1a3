#pragma once
// File-system services beyond platform/fs.hpp that the source preparation needs.
#include <cstdint>
#include <string>

namespace platform {

// Size in bytes of the file at `path`. Throws std::filesystem::filesystem_error
// with the system's text when it cannot be read (unlike platform::file_size).
std::uint64_t file_size_or_throw(const std::string& path);

// True when `a` and `b` both exist and are the same file-system entry (links
// followed). Never throws.
bool same_entry(const std::string& a, const std::string& b);

// True when something, a dangling symbolic link included, stands at `path`.
bool entry_exists(const std::string& path);

}  // namespace platform
