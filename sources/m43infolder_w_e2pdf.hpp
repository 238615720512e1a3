#pragma once
// The conversion of every Office file below a folder, one file at a time.
#include <string>

namespace m43infolder_w_e2pdf {

// Lists the files below `folder_path` once, then for each prints "変換対象: " and
// its path, hands it to m40office2pdf::convert_to_pdf and pauses one second.
// Files that appear meanwhile (the converted PDFs) are not visited. Conversion
// errors are reported by the conversion itself and never reach the caller.
void convert_all_files_to_pdf(const std::string& folder_path);

}  // namespace m43infolder_w_e2pdf
