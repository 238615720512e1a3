#include "outline/m03make_bookmark.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "outline/toc.hpp"

namespace m03make_bookmark {

namespace {

bool is_title(const std::string* text) { return text != nullptr && !text->empty() && *text != "None"; }

}  // namespace

pdf::Document add_bookmarks_to_pdf(const table::TreeData& df, int N, pdf::Document pdf_document) {
  const std::optional<std::size_t> count_column = df.find_column(table::kPageCount);
  const std::optional<std::size_t> all_column = df.find_column(table::kPageAll);
  std::vector<std::optional<std::size_t>> level_columns;
  for (int k = 1; k <= N; ++k) level_columns.push_back(df.find_column(table::level_column(k)));

  const int document_pages = pdf_document.page_count();
  std::vector<std::optional<std::string>> last_bookmarks(static_cast<std::size_t>(std::max(N, 0)));

  // Each added bookmark extends the outline as read back and replaces it whole. The
  // list is kept here instead, with the writer's checks made on every extension, and
  // written once: the same outline, without re-reading and re-writing it per bookmark.
  toc::Toc outline;
  bool started = false;
  const auto write_outline = [&] {
    if (started) toc::set_toc(pdf_document, outline);
  };

  const std::string empty_text;
  for (const table::Row& row : df.rows) {
    const table::Cell no_value;
    const table::Cell& count_cell = count_column ? row[*count_column] : no_value;
    const std::int64_t* count = table::int_of(count_cell);
    if (!count_column || (count != nullptr && *count == 0)) continue;
    const table::Cell& all_cell = all_column ? row[*all_column] : no_value;
    const std::int64_t* page_all = table::int_of(all_cell);
    if (page_all == nullptr) continue;
    const std::int64_t page_index = *page_all;
    if (page_index < 0 || page_index >= document_pages) continue;

    bool preleveladd = false;
    int titled_above = 0;
    for (int k = 1; k <= N; ++k) {
      const std::optional<std::size_t>& column = level_columns[static_cast<std::size_t>(k - 1)];
      const std::string* text = column ? table::text_of(row[*column]) : &empty_text;
      std::optional<std::string>& slot = last_bookmarks[static_cast<std::size_t>(k - 1)];
      if (!is_title(text)) {
        preleveladd = false;
        continue;
      }
      ++titled_above;
      if (!(preleveladd || !slot || *slot != *text)) {
        preleveladd = false;
        continue;
      }
      if (!started) {
        outline = toc::get_toc(pdf_document);
      } else if (!outline.empty()) {
        outline.back().extra = std::monostate{};  // read back, it has three values
      }
      // A folder whose name is empty or "None" has no bookmark, so what lies below it
      // hangs below the nearest named folder above it (level k when there is no such
      // gap), and never more than one level below the bookmark before it.
      const int deepest = outline.empty() ? 1 : outline.back().level + 1;
      const int level = std::min(titled_above, deepest);
      outline.push_back(toc::TocEntry{level, *text, static_cast<int>(page_index) + 1, 0.0});
      try {
        if (started) {
          toc::check_last_entry(outline, document_pages);
        } else {
          toc::check_toc(outline, document_pages);
        }
      } catch (...) {
        // The document keeps the outline of the last successful replacement.
        outline.pop_back();
        if (!outline.empty() && started) outline.back().extra = 0.0;
        write_outline();
        throw;
      }
      started = true;
      slot = *text;
      preleveladd = true;
    }
  }
  write_outline();
  return pdf_document;
}

}  // namespace m03make_bookmark
