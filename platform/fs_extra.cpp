/*
 * Adds a size query that throws on failure, and tests for identity and presence that answer false
 * instead.
 */
#include "platform/fs_extra.hpp"

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::uint64_t file_size_or_throw(const std::string& path) { return fs::file_size(fs::path(path)); }

bool same_entry(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = fs::equivalent(fs::path(a), fs::path(b), ec);
  return !ec && same;
}

bool entry_exists(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link still counts.
  return fs::exists(fs::symlink_status(fs::path(path), ec));
}

}  // namespace platform
