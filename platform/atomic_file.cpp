#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"

namespace platform {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
  throw std::filesystem::filesystem_error(what, std::filesystem::path(path),
                                          std::error_code(error, std::generic_category()));
}

// A name of its own in `folder`: short, so that a long target name cannot make it
// too long, and hidden, so that a file left by a power cut does not look like output.
std::string partial_name(const std::string& folder, unsigned attempt) {
  return join(folder, ".tolvaro-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part");
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail("cannot replace a folder", target, EISDIR);
  const std::string folder = parent_path(target);
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    partial_ = partial_name(folder, attempt);
    // The mode before the umask is the one a plain new file gets.
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) fail("cannot create file", partial_, errno);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(partial_.c_str());
}

int AtomicFile::write(const void* data, std::size_t size) noexcept {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void AtomicFile::commit() {
  if (::fsync(fd_) != 0) fail("cannot flush file", partial_, errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("cannot close file", partial_, errno);
  if (::rename(partial_.c_str(), target_.c_str()) != 0) fail("cannot replace file", target_, errno);
  committed_ = true;
  // The rename reaches the disk with the folder. The file is in place whatever this
  // gives, so a folder that cannot be flushed is no failure of the save.
  const std::string folder = parent_path(target_);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace platform
