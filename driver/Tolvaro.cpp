#include "driver/Tolvaro.hpp"

#include <exception>
#include <string>
#include <utility>

#include "outline/m03make_bookmark.hpp"
#include "outline/m10set_newtoc.hpp"
#include "outline/m11add_number_bookmarks.hpp"
#include "outline/m12last_bookmarks_rename.hpp"
#include "outline/m21get_eachPDF_toc.hpp"
#include "outline/m22add_child_toc.hpp"
#include "pdf/document.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"
#include "sources/m44temp_convert.hpp"
#include "sources/m45invalid_pdflist.hpp"
#include "table/m01make_treedata.hpp"
#include "table/m02merge_from_treedata.hpp"
#include "table/m04file_name_replace.hpp"

namespace driver {

namespace {

using platform::print_line;

// The steps of one run in order; a quit answer inside a stage leaves by QuitRun.
int run_steps(const Dialogs& dialogs) {
  const RunSettings settings = dialogs.select_folder_and_file();
  if (!settings.folder_path || !settings.output_file_path) {
    print_line("キャンセルされたため処理を中断します。");
    return 1;
  }
  std::string folder_path = *settings.folder_path;
  const std::string output_file_path = *settings.output_file_path;
  print_line("選択されたフォルダ: " + folder_path);

  if (settings.exist_w_e_file) {
    folder_path = m44temp_convert::copy_all_folders_to_temp(folder_path, output_file_path, dialogs.message);
  }

  const m45invalid_pdflist::Invalids invalids = m45invalid_pdflist::find_invalid_pdfs_with_errors(folder_path);
  if (!invalids.empty()) {
    std::string result = "❌ 問題のあるPDFファイル一覧:\n";
    for (const auto& [path, msg] : invalids) result += " - " + path + " → " + msg + "\n";
    result += "問題のあるファイルを削除してからやり直してください。";
    // No output has been made: a quit here ends the run as a failure.
    if (dialogs.message(result) == Answer::Quit) return 1;
  } else {
    print_line("✅ すべてのPDFファイルは正常に読み込めます。");
  }

  print_line("フォルダーの構造を分析しています。");
  auto [df, max_levels] = m01make_treedata::main(folder_path);

  print_line("ソートを行うためにしおり名の変更を行っています。");
  df = m04file_name_replace::modify_pdf_names_in_all_columns(df);

  print_line("PDFファイルを結合しています。");
  pdf::Document output_pdf = m02merge_from_treedata::merge_pdfs_from_df(df);

  print_line("しおりを追加しています。");
  output_pdf = m03make_bookmark::add_bookmarks_to_pdf(df, max_levels, std::move(output_pdf));

  print_line("結合前PDFでしおりを持つものpage,tiltle,TOCを辞書で取得しています。");
  const outline::TocDict toc_dict = m21get_eachPDF_toc::get_each_pdf_toc(df);

  print_line("結合後のしおりに結合前のしおりを追加したいます。");
  output_pdf = m22add_child_toc::add_children_to_existing_toc(std::move(output_pdf), toc_dict);

  print_line("しおり名の最終調整をしています。");
  output_pdf = m12last_bookmarks_rename::last_bookmarks_rename(std::move(output_pdf));

  if (settings.add_page) {
    print_line("各しおり名に含まれるページ数を追記しています。");
    output_pdf = m11add_number_bookmarks::add_page_number_to_bookmarks(std::move(output_pdf));
  }

  print_line("一時ファイルを保存しています。");
  output_pdf.save(temp_pdf_path(output_file_path));
  // Closed before the reopen, so the two are never in memory at once.
  output_pdf.close();

  print_line("一時ファイルを開いています。");
  output_pdf = pdf::Document::open(temp_pdf_path(output_file_path));

  print_line("しおりにスタイルを追加し、クリックしたときの位置とサイズの最適化しています。");
  output_pdf = m10set_newtoc::set_newtoc(std::move(output_pdf), settings.xratio, settings.yratio);

  print_line("最終ファイルを保存しています。");
  output_pdf.save(output_file_path);
  // The document reads from the temporary PDF: closed before that is deleted.
  output_pdf.close();

  print_line("一時ファイルを削除しています。");
  platform::remove_file(temp_pdf_path(output_file_path));

  if (settings.exist_w_e_file) {
    // The output file is saved by now: keeping the copy is no failure.
    if (dialogs.message(folder_path + "を削除しますよ。\n本当にいいですか。") == Answer::Quit) return 0;
    platform::remove_tree(folder_path);
  }

  return 0;
}

}  // namespace

std::string temp_pdf_path(const std::string& output_file_path) {
  // Cut on the bytes as they are: decoding and encoding again would turn a name
  // that is not UTF-8 into another name, and the run would write elsewhere.
  return platform::drop_last_characters(output_file_path, 4) + "temp.PDF";
}

int run(const Dialogs& dialogs) {
  try {
    return run_steps(dialogs);
  } catch (const QuitRun& quit) {
    return quit.exit_status();
  }
}

int run_reporting_errors(const Dialogs& dialogs) {
  try {
    return run(dialogs);
  } catch (const std::exception& e) {
    platform::print_error_line(std::string("エラー: 処理を続けられませんでした: ") + e.what());
    return 1;
  }
}

}  // namespace driver
