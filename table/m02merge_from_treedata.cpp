#include "table/m02merge_from_treedata.hpp"

#include "pdf/append.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"

namespace m02merge_from_treedata {

namespace {

// Appends every page of `pdf` one by one; the links between its pages are made
// even when a later page fails, for the pages that did arrive.
void append_all_pages(pdf::Document& output_pdf, const pdf::Document& pdf) {
  pdf::PageAppender appender(output_pdf, pdf);
  const int count = pdf.page_count();
  try {
    for (int page_num = 0; page_num < count; ++page_num) appender.append(page_num);
  } catch (...) {
    try {
      appender.finish();
    } catch (const std::exception&) {
      // The first failure is the one worth reporting.
    }
    throw;
  }
  appender.finish();
}

}  // namespace

pdf::Document merge_pdfs_from_df(const table::TreeData& df) {
  pdf::Document output_pdf = pdf::Document::create();
  const std::size_t full_path = df.column(table::kFullPath);
  platform::print_line("\u3000" + std::to_string(df.rows.size()) + " のPDFファイルを結合しています。");
  for (const table::Row& row : df.rows) {
    const std::string* path = table::text_of(row[full_path]);
    if (path == nullptr || !platform::is_regular_file(*path) || !platform::ends_with_any_case(*path, ".pdf") ||
        platform::file_size(*path) == 0) {
      platform::print_line("⚠️ スキップ: " + (path != nullptr ? *path : std::string("None")) +
                           "（存在しない・PDFでない・空ファイル）");
      continue;
    }
    try {
      pdf::Document pdf = pdf::Document::open(*path);
      append_all_pages(output_pdf, pdf);
    } catch (const std::exception& e) {
      platform::print_line("⚠️ エラー: " + *path + " の読み込みに失敗しました → " + e.what());
    }
  }
  return output_pdf;
}

}  // namespace m02merge_from_treedata
