#include "pdf/counted_file.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "pdf/document.hpp"

namespace pdf {

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  off_t size;
  std::int64_t modified_ns;
  std::int64_t changed_ns;
  bool operator==(const Identity&) const = default;
};

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// A file's times move in steps: a jiffy of the kernel's coarse clock, up to two
// seconds on FAT. A file whose last change is younger than this could change again
// with all of its times and its size as they are, so its identity proves nothing.
constexpr std::int64_t kSettledNs = 3'000'000'000;

// The identity of the file at `path` when it has settled; nothing when it cannot
// be read or changed too recently.
std::optional<Identity> settled_identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const Identity identity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
  const std::int64_t newest = identity.modified_ns > identity.changed_ns ? identity.modified_ns : identity.changed_ns;
  if (nanoseconds(now) - newest < kSettledNs) return std::nullopt;
  return identity;
}

struct Outcome {
  Identity identity;
  std::exception_ptr open_error;
  CountedFile counted;
};

std::unordered_map<std::string, Outcome>& outcomes() {
  static std::unordered_map<std::string, Outcome> remembered;
  return remembered;
}

}  // namespace

int CountedFile::page_count() const {
  if (count_error_) std::rethrow_exception(count_error_);
  return page_count_;
}

CountedFile open_counted(const std::string& path) {
  // Taken before the file is read: a change after it gives another identity.
  const std::optional<Identity> identity = settled_identity(path);
  auto& remembered = outcomes();
  auto known = remembered.find(path);
  if (identity && known != remembered.end() && known->second.identity == *identity) {
    if (known->second.open_error) std::rethrow_exception(known->second.open_error);
    return known->second.counted;
  }

  Outcome outcome{};
  try {
    Document doc = Document::open(path);
    outcome.counted.needs_password_ = doc.needs_password();
    try {
      outcome.counted.page_count_ = doc.page_count();
    } catch (...) {
      outcome.counted.count_error_ = std::current_exception();
    }
    doc.close();
  } catch (...) {
    outcome.open_error = std::current_exception();
  }
  if (identity) {
    outcome.identity = *identity;
    remembered.insert_or_assign(path, outcome);
  } else if (known != remembered.end()) {
    remembered.erase(known);
  }
  if (outcome.open_error) std::rethrow_exception(outcome.open_error);
  return outcome.counted;
}

}  // namespace pdf
