#pragma once
// Opening a PDF file only to learn whether it opens, whether it needs a password and
// how many pages it has, as more than one stage of a run does for every source.
//
// What an open and count gave is remembered per path, with the file's identity at
// that time (device, inode, size, modification and change times). A later call for
// a file that is still the same takes it from there instead of opening the file
// again; a file that changed in any way is opened anew. A file changed so recently
// that a further change could leave all of its times as they are is never taken
// from memory.
#include <exception>
#include <string>

namespace pdf {

class CountedFile {
 public:
  // True when the file is encrypted and no password opened it.
  bool needs_password() const { return needs_password_; }

  // The page count; rethrows the error that counting the pages gave.
  int page_count() const;

 private:
  friend CountedFile open_counted(const std::string& path);
  bool needs_password_ = false;
  int page_count_ = 0;
  std::exception_ptr count_error_;
};

// Opens the PDF at `path` as Document::open does, reads whether it needs a password
// and its page count, and closes it again. Throws what Document::open throws.
CountedFile open_counted(const std::string& path);

}  // namespace pdf
