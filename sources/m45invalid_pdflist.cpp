/*
 * Walks a folder tree and collects a path and a message for each file name ending in ".pdf" that
 * fails a test. The tests run from cheap to costly, and the first failure decides the message: a
 * zero-byte file is never handed to the PDF engine.
 */
#include "sources/m45invalid_pdflist.hpp"

#include "pdf/counted_file.hpp"
#include "pdf/errors.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"
#include "platform/walk.hpp"

namespace m45invalid_pdflist {

namespace {

// The message for a file that passed the file tests, or "" when it opens.
std::string open_failure(const std::string& full_path) {
  try {
    // The count is dropped; the calls are made for what they throw.
    pdf::open_counted(full_path).page_count();
    return "";
  } catch (const pdf::EmptyFileError& e) {
    // Handlers are tried in order, so the engine's own types must stay ahead of std::exception to
    // keep their labels.
    return std::string("EmptyFileError: ") + e.what();
  } catch (const pdf::FileDataError& e) {
    return std::string("FileDataError: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("Other error: ") + e.what();
  }
}

}  // namespace

Invalids find_invalid_pdfs_with_errors(const std::string& folder_path) {
  Invalids invalid_files;
  platform::walk(folder_path, [&](const std::string& root, std::vector<std::string>&, std::vector<std::string>& files) {
    for (const std::string& name : files) {
      if (!platform::ends_with_any_case(name, ".pdf")) continue;
      const std::string full_path = platform::join(root, name);
      if (!platform::is_regular_file(full_path)) {
        invalid_files.emplace_back(full_path, "Not a file");
      } else if (platform::file_size_or_throw(full_path) == 0) {
        invalid_files.emplace_back(full_path, "File size is 0");
      } else if (std::string message = open_failure(full_path); !message.empty()) {
        invalid_files.emplace_back(full_path, message);
      }
    }
  });
  return invalid_files;
}

}  // namespace m45invalid_pdflist
