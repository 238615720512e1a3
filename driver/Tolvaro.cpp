#include "driver/Tolvaro.hpp"

#include <exception>
#include <string>

#include "pdf/document.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m02merge_from_treedata.hpp"
#include "table/m04file_name_replace.hpp"

namespace driver {

namespace {

using platform::print_line;

// The steps of one run in order; a quit answer inside a stage leaves by QuitRun.
int run_steps(const Windows& windows) {
  const RunSettings settings = windows.select_folder_and_file();
  if (!settings.folder_path || !settings.output_file_path) {
    print_line("キャンセルされたため処理を中断します。");
    return 1;
  }
  std::string folder_path = *settings.folder_path;
  const std::string output_file_path = *settings.output_file_path;
  print_line("選択されたフォルダ: " + folder_path);

  print_line("フォルダーの構造を分析しています。");
  auto [df, max_levels] = m01make_treedata::main(folder_path);

  print_line("ソートを行うためにしおり名の変更を行っています。");
  df = m04file_name_replace::modify_pdf_names_in_all_columns(df);

  print_line("PDFファイルを結合しています。");
  pdf::Document output_pdf = m02merge_from_treedata::merge_pdfs_from_df(df);

  print_line("一時ファイルを保存しています。");
  output_pdf.save(temp_pdf_path(output_file_path));
  output_pdf.close();

  print_line("一時ファイルを開いています。");
  output_pdf = pdf::Document::open(temp_pdf_path(output_file_path));

  print_line("最終ファイルを保存しています。");
  output_pdf.save(output_file_path);
  output_pdf.close();

  print_line("一時ファイルを削除しています。");
  platform::remove_file(temp_pdf_path(output_file_path));

  return 0;
}

}  // namespace

std::string temp_pdf_path(const std::string& output_file_path) {
  std::u32string text = platform::to_code_points(output_file_path);
  text.resize(text.size() >= 4 ? text.size() - 4 : 0);
  return platform::to_utf8(text) + "temp.PDF";
}

int run(const Windows& windows) {
  try {
    return run_steps(windows);
  } catch (const QuitRun& quit) {
    return quit.exit_status();
  }
}

int run_reporting_errors(const Windows& windows) {
  try {
    return run(windows);
  } catch (const std::exception& e) {
    platform::print_error_line(std::string("エラー: 処理を続けられませんでした: ") + e.what());
    return 1;
  }
}

}  // namespace driver
