#include "sources/m40office2pdf.hpp"

#include "outline/toc.hpp"
#include "pdf/append.hpp"
#include "pdf/document.hpp"
#include "platform/ascii.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "platform/office/automation.hpp"
#include "platform/paths.hpp"

namespace m40office2pdf {

namespace {

using office::Object;
using platform::print_line;

// Word's SaveAs format, PowerPoint's SaveAs format and Excel's export type for PDF.
constexpr int wd_format_pdf = 17;
constexpr int pp_save_as_pdf = 32;
constexpr int xl_type_pdf = 0;

// The extension: the last component's text from its last dot on, unless that
// component's only dots lead it (".docx" has none).
std::string extension_of(const std::string& path) {
  const std::string name = platform::file_name(path);
  const std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return "";
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < first) return "";
  return name.substr(dot);
}

// The folder of this run that holds the workbook pieces: private to the user, so
// that no one else can plant or read a piece, and gone at exit once empty.
const std::string& piece_folder() {
  struct Folder {
    std::string path = platform::make_private_temp_folder("tolvaro-sheets-");
    ~Folder() {
      try {
        platform::remove_file(path);
      } catch (...) {
        // Pieces of a failed workbook stay, and with them the folder.
      }
    }
  };
  static const Folder folder;
  return folder.path;
}

// A sheet's piece name as one path component: a name holding separators must not
// lead the piece out of its folder.
std::string piece_name(const std::string& sheet_name, int index) {
  std::string name = sheet_name + "_" + std::to_string(index) + ".pdf";
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

// Quit and release the application if it was obtained, then end automation on the
// thread; a failing Quit leaves automation initialised and reaches the caller.
void clean_up(Object& application) {
  if (application) {
    Object app = std::move(application);
    application.release();
    app.call("Quit");
  }
  office::uninitialize();
}

// The clean-up on the way out of an error that is not the converter's to handle.
void clean_up_quietly(Object& application) {
  try {
    clean_up(application);
  } catch (...) {
    // The error that is passing through is the one that counts.
  }
}

Object member_object(const Object& object, const std::string& member) { return object.get(member).as_object(); }

// One converter call: automation initialised (its failure reaches the caller), the
// application obtained and `steps` run on it under the converter's error handling
// (an error gives `error_line` and its text), then the application quit and
// automation ended in every case. Every object of `steps` is gone before the quit.
template <class Steps>
void with_application(const char* prog_id, office::Instance instance, const std::string& error_line, Steps steps) {
  office::initialize();
  Object application;
  try {
    application = office::application(prog_id, instance);
    steps(application);
  } catch (const std::exception& e) {
    print_line(error_line + e.what());
  } catch (...) {
    clean_up_quietly(application);
    throw;
  }
  clean_up(application);
}

}  // namespace

void convert_to_pdf(const std::string& input_path) {
  if (!platform::is_regular_file(input_path)) {
    print_line("指定されたファイルが存在しません。");
    return;
  }
  const std::string ext_as_given = extension_of(input_path);
  const std::string filename = input_path.substr(0, input_path.size() - ext_as_given.size());
  const std::string output_path = filename + ".pdf";
  try {
    const std::string ext = platform::ascii_lower(ext_as_given);
    if (ext == ".doc" || ext == ".docx") {
      convert_word_to_pdf(input_path, output_path);
    } else if (ext == ".xls" || ext == ".xlsx") {
      convert_excel_to_pdf_with_bookmarks(input_path, output_path);
    } else if (ext == ".ppt" || ext == ".pptx") {
      convert_pptx_to_pdf(input_path, output_path);
    } else {
      print_line("対応していないファイル形式です。（対応形式: .doc, .docx, .xls, .xlsx, .ppt, .pptx）");
      return;
    }
    print_line("変換が完了しました: " + output_path);
  } catch (const std::exception& e) {
    print_line(std::string("変換中にエラーが発生しました: ") + e.what());
  }
}

void convert_word_to_pdf(const std::string& input_path, const std::string& output_path) {
  with_application("Word.Application", office::Instance::RunningOrNew, "Word変換エラー: ", [&](const Object& word) {
    word.put("Visible", false);
    word.put("DisplayAlerts", false);
    Object doc = member_object(word, "Documents").call("Open", {platform::normalize_absolute(input_path)}).as_object();
    doc.call("SaveAs", {platform::normalize_absolute(output_path)}, {{"FileFormat", wd_format_pdf}});
    doc.call("Close");
  });
}

void convert_excel_to_pdf_with_bookmarks(const std::string& input_path, const std::string& output_path) {
  with_application("Excel.Application", office::Instance::RunningOrNew, "Excel変換エラー: ", [&](const Object& excel) {
    excel.put("DisplayAlerts", false);
    excel.put("Visible", false);
    Object wb = member_object(excel, "Workbooks").call("Open", {platform::normalize_absolute(input_path)}).as_object();
    TempFiles temp_files;
    // An interruption takes the pieces with it, and the piece being written.
    const office::RemovedOnInterruption pieces(piece_folder());
    int index = 0;
    for (const Object& sheet : member_object(wb, "Sheets").items()) {
      const std::string sheet_name = sheet.get("Name").as_string();
      const std::string temp_pdf_path = platform::join(piece_folder(), piece_name(sheet_name, index));
      try {
        sheet.call("ExportAsFixedFormat", {xl_type_pdf, temp_pdf_path});
        temp_files.emplace_back(sheet_name, temp_pdf_path);
      } catch (const std::exception& e) {
        print_line("エクスポート失敗: " + sheet_name + ", エラー: " + e.what());
      }
      ++index;
    }
    wb.call("Close", {false});
    wb.release();
    merge_pdfs_with_bookmarks(temp_files, output_path);
  });
}

void convert_pptx_to_pdf(const std::string& input_path, const std::string& output_path) {
  with_application(
      "PowerPoint.Application", office::Instance::New, "PowerPoint変換エラー: ", [&](const Object& ppt_app) {
        ppt_app.put("Visible", true);
        Object presentation = member_object(ppt_app, "Presentations")
                                  .call("Open", {platform::normalize_absolute(input_path)}, {{"WithWindow", false}})
                                  .as_object();
        presentation.call("SaveAs", {platform::normalize_absolute(output_path), pp_save_as_pdf});
        presentation.call("Close");
      });
}

void merge_pdfs_with_bookmarks(const TempFiles& temp_files, const std::string& output_path) {
  pdf::Document merged_pdf = pdf::Document::create();
  int page_index = 0;
  toc::Toc toc;
  for (const auto& [name, pdf_path] : temp_files) {
    pdf::Document pdf = pdf::Document::open(pdf_path);
    const int count = pdf.page_count();
    {
      // One appender for the whole piece keeps the links between its pages.
      pdf::PageAppender appender(merged_pdf, pdf);
      for (int page = 0; page < count; ++page) appender.append(page);
      appender.finish();
    }
    toc.push_back({1, name, page_index + 1, {}});
    page_index += count;
  }
  toc::set_toc(merged_pdf, toc);
  merged_pdf.save(output_path);
  for (const auto& piece : temp_files) {
    try {
      platform::remove_file(piece.second);
    } catch (const std::exception&) {
      // A piece that cannot be deleted stays where it is.
    }
  }
}

}  // namespace m40office2pdf
