#pragma once
// A file that takes the place of its target only once it is complete: it is written
// as a new file in the target's folder, flushed to disk and renamed over the target,
// so a write that fails part way leaves whatever stood at the target as it was.
#include <cstddef>
#include <string>

namespace platform {

class AtomicFile {
 public:
  // Makes a new, empty file in the folder of `target`. Throws
  // std::filesystem::filesystem_error when `target` is a folder (or a link to
  // one), which is never replaced, or when the new file cannot be made.
  explicit AtomicFile(const std::string& target);

  // Removes the new file unless commit() has put it in place.
  ~AtomicFile();

  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends `size` bytes to the new file. Returns 0, or the system's error number
  // (errno) when they cannot all be written. Never throws, so that C callbacks
  // can call it.
  int write(const void* data, std::size_t size) noexcept;

  // Flushes the new file to disk, closes it and renames it over the target.
  // Throws std::filesystem::filesystem_error when a step fails; the target is then
  // unchanged and the new file is removed when the object goes.
  void commit();

  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::string partial_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace platform
