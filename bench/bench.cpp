// The benchmark's helper program, driven by bench/run.py:
//   tolvaro_bench order <folder>          prints the files in merge order
//   tolvaro_bench run <folder> <output>   one whole run, no windows
//   tolvaro_bench inspect <pdf>...        outline items and link annotations, summed
#include <iostream>
#include <string>
#include <vector>

#include "driver/Tolvaro.hpp"
#include "pdf/document.hpp"
#include "pdf/outline_tree.hpp"
#include "pdf/testkit/probe.hpp"
#include "platform/fs.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m04file_name_replace.hpp"

namespace {

// The PDF files in the order the run merges them: the table's rows after the sort.
// The corpus holds no bad file, so the stages print nothing of their own here.
int print_order(const std::string& folder) {
  auto [df, max_levels] = m01make_treedata::main(folder);
  (void)max_levels;
  df = m04file_name_replace::modify_pdf_names_in_all_columns(df);
  const std::size_t full_path = df.column(table::kFullPath);
  for (const table::Row& row : df.rows) {
    const std::string* path = table::text_of(row[full_path]);
    if (path != nullptr && platform::is_regular_file(*path)) std::cout << *path << '\n';
  }
  return 0;
}

int run_once(const std::string& folder, const std::string& output) {
  driver::Dialogs dialogs;
  driver::RunSettings settings{folder, output, true, false, 1.0, 1.0};
  dialogs.select_folder_and_file = [settings] { return settings; };
  dialogs.message = [](const std::string&) { return driver::Answer::Continue; };
  return driver::run_reporting_errors(dialogs);
}

// What a merge kept: the outline items and the link annotations of `paths`, summed,
// printed as "outline N links M".
int inspect(const std::vector<std::string>& paths) {
  std::size_t items = 0;
  std::size_t links = 0;
  for (const std::string& path : paths) {
    const pdf::Document doc = pdf::Document::open(path);
    items += pdf::load_outline(doc).size();
    for (int page = 0; page < doc.page_count(); ++page) links += pdf::page_links(doc, page).size();
  }
  std::cout << "outline " << items << " links " << links << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "order") return print_order(args[1]);
    if (args.size() == 3 && args[0] == "run") return run_once(args[1], args[2]);
    if (args.size() >= 2 && args[0] == "inspect") return inspect({args.begin() + 1, args.end()});
  } catch (const std::exception& e) {
    std::cerr << "tolvaro_bench: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: tolvaro_bench order <folder> | run <folder> <output> | inspect <pdf>...\n";
  return 2;
}
