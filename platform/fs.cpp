#include "platform/fs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/console.hpp"
#include "platform/paths.hpp"

namespace platform {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

bool entry_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(fs::path(path), ec));
}

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

namespace {

// The components of `path` made absolute, its links resolved as far as it exists.
std::vector<fs::path> real_components(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  fs::path real = fs::weakly_canonical(absolute, ec);
  if (ec) real = absolute.lexically_normal();
  std::vector<fs::path> parts;
  for (const fs::path& part : real) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

bool same_or_nested(const std::string& a, const std::string& b) {
  const std::vector<fs::path> x = real_components(a);
  const std::vector<fs::path> y = real_components(b);
  const std::size_t shared = std::min(x.size(), y.size());
  return std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(shared), y.begin());
}

std::uint64_t file_size(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(fs::path(path), ec);
  // An empty file also gives 0, so the result alone cannot tell it from an unreadable one.
  return ec ? 0 : size;
}

std::uint64_t file_size_or_throw(const std::string& path) { return fs::file_size(fs::path(path)); }

void remove_file(const std::string& path) {
  std::error_code ec;
  // fs::remove returns false without an error when nothing was there, so that case gets an error
  // code of its own.
  if (!fs::remove(fs::path(path), ec) || ec) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    throw fs::filesystem_error("cannot remove file", fs::path(path), ec);
  }
}

void remove_tree(const std::string& path) { fs::remove_all(fs::path(path)); }

void make_dirs(const std::string& path) { fs::create_directories(fs::path(path)); }

namespace {

void copy_times(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) {
    throw fs::filesystem_error("cannot read times", fs::path(from), std::error_code(errno, std::generic_category()));
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0) {
    throw fs::filesystem_error("cannot set times", fs::path(to), std::error_code(errno, std::generic_category()));
  }
}

}  // namespace

// The times go last, since writing the content sets a new modification time.
void copy_file_with_times(const std::string& from, const std::string& to) {
  fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::overwrite_existing);
  fs::permissions(fs::path(to), fs::status(fs::path(from)).permissions());
  copy_times(from, to);
}

std::string temp_directory() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp == nullptr || *tmp == '\0') return "/tmp";
  // Made absolute: the office is given its profile as a file URL.
  const std::string absolute = normalize_absolute(tmp);
  if (is_directory(absolute) && ::access(absolute.c_str(), W_OK | X_OK) == 0) return absolute;
  static std::string warned_for;
  if (warned_for != tmp) {
    warned_for = tmp;
    print_line(std::string("警告: 一時フォルダ ") + tmp + " を使用できないため、/tmp を使用します。");
  }
  return "/tmp";
}

std::string make_private_temp_folder(const std::string& prefix) {
  std::string pattern = join(temp_directory(), prefix + "XXXXXX");
  // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // copy. It creates the folder with mode 0700.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw fs::filesystem_error("cannot create temporary folder", fs::path(pattern),
                               std::error_code(errno, std::generic_category()));
  }
  return std::string(buffer.data());
}

}  // namespace platform
