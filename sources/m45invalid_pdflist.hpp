#pragma once
// The check of every PDF below a folder before it is merged.
#include <string>
#include <utility>
#include <vector>

namespace m45invalid_pdflist {

// (file path, message) for each PDF that cannot be used, in walk order.
using Invalids = std::vector<std::pair<std::string, std::string>>;

// Walks `folder_path` in listing order and tests each file whose name ends in
// ".pdf" in any case: "Not a file", "File size is 0", or the PDF engine's failure to
// open, count or close it ("EmptyFileError: ", "FileDataError: ", "Other error: "
// followed by the error's text). A missing or unlistable folder gives an empty
// list. Prints nothing; throws only when a file's size cannot be read.
Invalids find_invalid_pdfs_with_errors(const std::string& folder_path);

}  // namespace m45invalid_pdflist
