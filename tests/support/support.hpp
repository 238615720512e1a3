#pragma once
// Shared helpers of the tests: temporary folders, files, captured console lines,
// scripted dialogs and a fingerprint of a folder tree.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/dialogs.hpp"
#include "pdf/testkit/builder.hpp"

namespace testsupport {

// A fresh folder below the system temporary directory, removed with everything in
// it when the object goes (permissions are restored first so removal succeeds).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() joined with `relative` (a relative path with '/' separators).
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating missing parent folders.
void write_file(const std::string& path, const std::string& bytes);

// The whole content of the file at `path`; throws std::runtime_error when unreadable.
std::string read_file(const std::string& path);

// Writes a PDF of `page_count` A4 pages at `path` (parents created).
void write_pdf(const std::string& path, int page_count);

// Writes the PDF described by `layout` at `path` (parents created).
void write_pdf(const std::string& path, const pdf::build::Layout& layout);

// Writes a PDF of `page_count` pages at `path` that opens only with a user password
// (made by qpdf). Throws std::runtime_error when qpdf fails.
void write_locked_pdf(const std::string& path, int page_count);

// `text` split into lines at '\n' (a final line break gives no empty last line).
std::vector<std::string> lines(const std::string& text);

// Dialogs that answer without a screen: the settings given, then the message
// window's answers in order (Continue once they run out). Every shown message is
// appended to `shown` when it is not null.
driver::Dialogs scripted_dialogs(const driver::RunSettings& settings, std::vector<driver::Answer> answers = {},
                                 std::vector<std::string>* shown = nullptr);

// The names of the entries of `folder`, sorted.
std::vector<std::string> entry_names(const std::string& folder);

// Every path below `root` with its type, size, mode, modification time and content
// hash, one line each, sorted: equal fingerprints mean an unchanged tree.
std::string tree_fingerprint(const std::string& root);

// Lets this process write no file beyond `bytes`, and makes such a write fail with
// EFBIG (as a full disk fails it) instead of ending the process. For a child
// process only, such as the statement of a death test.
void limit_file_size(std::uint64_t bytes);

// Runs `command` through the shell; returns its exit status, and its standard
// output in `output` when given.
int run_command(const std::string& command, std::string* output = nullptr);

}  // namespace testsupport
