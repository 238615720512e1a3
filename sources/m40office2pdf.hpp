#pragma once
// One Word, Excel or PowerPoint file turned into a PDF beside it through Office
// automation (platform/office). Every outcome is reported as console lines; no
// conversion error reaches the caller.
#include <string>
#include <utility>
#include <vector>

namespace m40office2pdf {

// (sheet name, piece path) of each exported sheet, in the workbook's order.
using TempFiles = std::vector<std::pair<std::string, std::string>>;

// Converts `input_path` by its extension (.doc/.docx Word, .xls/.xlsx Excel,
// .ppt/.pptx PowerPoint, any case) to the path without its extension + ".pdf", and
// prints "変換が完了しました: " with that path; prints why not for a missing file
// or another extension. Never throws for a failed conversion.
void convert_to_pdf(const std::string& input_path);

// Each converter prints its own error line and returns normally after it; it
// throws only when automation cannot be initialised or the application's Quit
// fails.
void convert_word_to_pdf(const std::string& input_path, const std::string& output_path);
void convert_excel_to_pdf_with_bookmarks(const std::string& input_path, const std::string& output_path);
void convert_pptx_to_pdf(const std::string& input_path, const std::string& output_path);

// Appends the pieces in order into one PDF at `output_path` with one level-1
// bookmark per piece on its first page, then deletes the pieces (failed deletions
// ignored). Throws the PDF engine's error (pieces kept), among them
// "cannot save with zero pages" when there is no page.
void merge_pdfs_with_bookmarks(const TempFiles& temp_files, const std::string& output_path);

}  // namespace m40office2pdf
