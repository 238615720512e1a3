// The benchmark's helper program, driven by bench/run.py:
//   tolvaro_bench corpus <folder> <files> <pages> [light]  writes a synthetic input tree
//   tolvaro_bench order <folder>                   prints the files in merge order
//   tolvaro_bench run <folder> <output>            one whole run, no windows
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "driver/Tolvaro.hpp"
#include "pdf/document.hpp"
#include "pdf/testkit/builder.hpp"
#include "platform/fs.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m04file_name_replace.hpp"

namespace {

namespace fs = std::filesystem;

const char* const kTopFolders[] = {"01-契約関係", "02-施工計画", "03-品質管理", "04-安全管理", "05-出来形管理",
                                   "06-写真管理", "07-打合せ記録", "08-検査資料"};
const char* const kSubFolders[] = {"0010-提出書類", "0011-承諾書類", "0012-報告書類", "0020-協議書類",
                                   "0021-通知書類", "0030-指示書類"};
const char* const kSubjects[] = {"施工計画書", "材料承諾願", "出来形報告", "品質試験成績表", "工事打合せ簿",
                                 "段階確認書", "安全訓練記録", "工程表"};

// A4 portrait, A4 landscape, A3 landscape, A4 rotated by 90 and by 270.
pdf::build::Page page_shape(int file, int page) {
  switch ((file + page) % 7) {
    case 0:
    case 1:
    case 2: return {595.28, 841.89, 0, "portrait"};
    case 3: return {841.89, 595.28, 0, "landscape"};
    case 4: return {1190.55, 841.89, 0, "A3 landscape"};
    case 5: return {595.28, 841.89, 90, "rotated 90"};
    default: return {595.28, 841.89, 270, "rotated 270"};
  }
}

// The name of file `i` of a folder: a body, a cover letter or an attachment, or a
// leading number, in turn.
std::string file_name(int i) {
  const std::string subject = kSubjects[i % 8];
  const std::string serial = std::to_string(1000 + i).substr(1);
  switch (i % 5) {
    case 0: return "【本文】" + subject + serial + ".pdf";
    case 1: return "【鑑】" + subject + "送付状" + serial + ".pdf";
    case 2: return "【添付" + std::to_string(i % 9 + 1) + "】" + subject + "別紙" + serial + ".pdf";
    case 3: return "0012-" + subject + serial + ".pdf";
    default: return "01-" + subject + serial + ".pdf";
  }
}

// Each file carries a scan-like image shared by its pages and about 2.5 KB of text
// per page: a light file of the kind a project exchanges, some 30 KB and up.
// A light corpus (`light`) has a label and nothing else on each page.
pdf::build::Layout file_spec(int i, int pages, bool light) {
  pdf::build::Layout layout;
  if (!light) {
    layout.shared_image_bytes = 24000;
    layout.text_lines = 40;
  }
  for (int p = 0; p < pages; ++p) {
    pdf::build::Page page = page_shape(i, p);
    page.label = "File " + std::to_string(i) + " " + page.label + " page " + std::to_string(p + 1);
    layout.pages.push_back(page);
  }
  if (i % 4 == 0) {
    // A link to the last page, one to a point on its own page, and a web link.
    using Kind = pdf::build::Link::Kind;
    layout.links.push_back({0, {72, 72, 216, 108}, Kind::Page, pages - 1, 0, 0, 0, ""});
    layout.links.push_back({0, {72, 120, 216, 150}, Kind::Page, 0, 50, 400, 1.5, ""});
    layout.links.push_back({0, {72, 160, 216, 190}, Kind::Uri, 0, 0, 0, 0, "https://example.org/" + std::to_string(i)});
  }
  if (i % 3 == 0) {
    layout.outline.push_back({1, "表紙", 1, ""});
    layout.outline.push_back({1, "本文", pages > 1 ? 2 : 1, ""});
    layout.outline.push_back({2, "詳細", pages, ""});
  }
  return layout;
}

int make_corpus(const std::string& folder, int files, int pages, bool light) {
  const int per_folder = 20;
  for (int i = 0; i < files; ++i) {
    const int group = i / per_folder;
    const fs::path dir = fs::path(folder) / kTopFolders[group % 8] / kSubFolders[(group / 8) % 6] /
                         ("第" + std::to_string(group / 48 + 1) + "工区");
    fs::create_directories(dir);
    pdf::build::write((dir / file_name(i)).string(), file_spec(i, pages, light));
  }
  return 0;
}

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if ((args.size() == 4 || (args.size() == 5 && args[4] == "light")) && args[0] == "corpus") {
      return make_corpus(args[1], std::stoi(args[2]), std::stoi(args[3]), args.size() == 5);
    }
    if (args.size() == 2 && args[0] == "order") return print_order(args[1]);
    if (args.size() == 3 && args[0] == "run") return run_once(args[1], args[2]);
  } catch (const std::exception& e) {
    std::cerr << "tolvaro_bench: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: tolvaro_bench corpus <folder> <files> <pages> [light] | order <folder> | run <folder> <output>\n";
  return 2;
}
