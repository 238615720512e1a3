#pragma once
// File-system services used by the stages. Paths are UTF-8 text in native form.
// Queries never throw; operations that change the file system throw
// std::filesystem::filesystem_error (a std::runtime_error) with the system's text.
#include <cstdint>
#include <string>

namespace platform {

// True when something exists at `path` (a dangling symbolic link counts as nothing).
bool exists(const std::string& path);

// True when something, a dangling symbolic link included, stands at `path`.
bool entry_exists(const std::string& path);

// True when `path` is a regular file (following symbolic links).
bool is_regular_file(const std::string& path);

// True when `path` is a folder (following symbolic links).
bool is_directory(const std::string& path);

// True when `a` and `b` are the same folder or one lies inside the other, compared
// component by component on their real paths: absolute, with the links resolved as
// far as the paths exist.
bool same_or_nested(const std::string& a, const std::string& b);

// Size in bytes of the file at `path`; 0 when it cannot be read.
std::uint64_t file_size(const std::string& path);

// Size in bytes of the file at `path`. Throws when it cannot be read.
std::uint64_t file_size_or_throw(const std::string& path);

// Removes one file. Throws when it cannot be removed.
void remove_file(const std::string& path);

// Removes `path` with everything below it; does nothing when it does not exist.
void remove_tree(const std::string& path);

// Creates `path` and any missing parents; no error when it already exists.
void make_dirs(const std::string& path);

// Copies the file `from` to `to` (replacing `to`) with its content, its permission
// bits and its access and modification times.
void copy_file_with_times(const std::string& from, const std::string& to);

// The system temporary directory: TMPDIR made absolute, else /tmp. A TMPDIR that is
// no folder this user can write to gives /tmp and one warning line on the console.
std::string temp_directory();

// A new folder inside the system temporary directory that only this user can use,
// with `prefix` at the start of its name.
std::string make_private_temp_folder(const std::string& prefix);

}  // namespace platform
