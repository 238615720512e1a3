#include "outline/m21get_eachPDF_toc.hpp"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "outline/toc.hpp"
#include "pdf/document.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"

namespace m21get_eachPDF_toc {

namespace {

std::string trimmed(const std::string& text) {
  const char* space = " \t\n\r\f\v";
  const std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

}  // namespace

outline::TocDict get_each_pdf_toc(const table::TreeData& df) {
  outline::TocDict results;
  const std::optional<std::size_t> path_column = df.find_column(table::kFullPath);
  if (!path_column) throw std::invalid_argument("表に「Full Path」列が見つかりません。");
  const std::optional<std::size_t> all_column = df.find_column(table::kPageAll);

  int N = 0;
  for (const std::string& label : df.columns) {
    if (trimmed(label).rfind(table::kLevelPrefix, 0) == 0) ++N;
  }
  std::vector<std::optional<std::size_t>> level_columns;
  for (int k = 1; k <= N; ++k) level_columns.push_back(df.find_column(table::level_column(k)));

  // The outline hangs below a file bookmark that is at most N levels deep, and the
  // merged outline must stay readable: a source may use only the levels left.
  const int source_depth = pdf::kMaxOutlineDepth - N;

  for (const table::Row& row : df.rows) {
    const std::int64_t* page_all = all_column ? table::int_of(row[*all_column]) : nullptr;
    if (page_all == nullptr) continue;
    const int page = static_cast<int>(*page_all) + 1;
    const std::string* path_text = table::text_of(row[*path_column]);
    const std::string path = path_text != nullptr ? *path_text : std::string();

    // The deepest level cell that names a PDF; a missing column reads as empty.
    std::string pdf_title;
    for (auto column = level_columns.rbegin(); column != level_columns.rend(); ++column) {
      const std::string* text = *column ? table::text_of(row[**column]) : nullptr;
      if (text != nullptr && platform::ends_with_any_case(*text, ".pdf")) {
        pdf_title = *text;
        break;
      }
    }
    if (path.empty() || !platform::exists(path) || pdf_title.empty()) continue;

    try {
      pdf::Document pdf_document = pdf::Document::open(path);
      toc::Toc file_toc = toc::get_toc(pdf_document, source_depth);
      if (!file_toc.empty()) results[{page, pdf_title}] = std::move(file_toc);
    } catch (const std::exception& e) {
      platform::print_line("[エラー] PDFを処理中に問題が発生しました: " + path + " - " + e.what());
    }
  }
  return results;
}

}  // namespace m21get_eachPDF_toc
