#include "table/m01make_treedata.hpp"

#include <algorithm>
#include <stdexcept>

#include "pdf/counted_file.hpp"
#include "pdf/errors.hpp"
#include "platform/console.hpp"
#include "platform/paths.hpp"
#include "platform/walk.hpp"

namespace m01make_treedata {

std::vector<std::string> collect_pdf_paths(const std::string& folder_path) {
  std::vector<std::string> paths;
  platform::walk(folder_path,
                 [&](const std::string& root, std::vector<std::string>& dirs, std::vector<std::string>& files) {
                   // Byte order of UTF-8 is code-point order.
                   std::sort(dirs.begin(), dirs.end());
                   std::sort(files.begin(), files.end());
                   std::vector<std::string> pdf_files;
                   for (const std::string& name : files) {
                     if (platform::ends_with_any_case(name, ".pdf")) pdf_files.push_back(name);
                   }
                   if (!pdf_files.empty()) {
                     for (const std::string& name : pdf_files) paths.push_back(platform::join(root, name));
                   } else if (dirs.empty()) {
                     paths.push_back(root);
                   }
                 });
  return paths;
}

int get_pdf_page_count(const std::string& pdf_path) {
  try {
    const pdf::CountedFile doc = pdf::open_counted(pdf_path);
    // Without its password no page of the file can be merged, so it counts none:
    // the first pages of the files after it stay where the merge puts them.
    if (doc.needs_password()) throw pdf::Error(pdf::kPasswordProtected);
    return doc.page_count();
  } catch (const std::exception& e) {
    platform::print_line("Error opening " + pdf_path + ": " + e.what());
    return 0;
  }
}

std::pair<table::TreeData, int> main(const std::string& input_folder) {
  const std::vector<std::string> paths = collect_pdf_paths(input_folder);
  std::vector<table::Row> data;
  data.reserve(paths.size());
  for (const std::string& path : paths) {
    const std::int64_t page_count = platform::ends_with_any_case(path, ".pdf") ? get_pdf_page_count(path) : 0;
    table::Row row{page_count, path, path};
    // Only the leading occurrence of the folder is removed: the folder's text may
    // recur inside a path on this file system.
    const std::string relative_path = platform::relative_to(path, input_folder);
    for (std::string& part : platform::split(relative_path)) row.emplace_back(std::move(part));
    data.push_back(std::move(row));
  }
  if (data.empty()) {
    throw std::runtime_error("no PDF file or folder could be listed below '" + input_folder + "'");
  }

  std::size_t max_components = 0;
  for (const table::Row& row : data) max_components = std::max(max_components, row.size() - 3);
  const int max_levels = static_cast<int>(max_components);

  table::TreeData df;
  df.columns = {table::kPageCount, table::kFullPath, table::kSortpath};
  for (int level = 1; level <= max_levels; ++level) df.columns.push_back(table::level_column(level));
  for (table::Row& row : data) row.resize(df.columns.size());
  df.rows = std::move(data);
  return {std::move(df), max_levels};
}

}  // namespace m01make_treedata
