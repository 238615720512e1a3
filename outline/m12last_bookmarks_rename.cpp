/*
 * Passes each outline title through renamed and writes the list back with levels and pages kept.
 */
#include "outline/m12last_bookmarks_rename.hpp"

#include <string>

#include "outline/toc.hpp"
#include "platform/unicode.hpp"

namespace m12last_bookmarks_rename {

namespace {

std::string renamed(const std::string& title) {
  // Code points make the cuts count characters, not UTF-8 bytes.
  const std::u32string text = platform::to_code_points(title);
  if (text.rfind(U"ｶ鑑_", 0) == 0) return "打_" + platform::to_utf8(text.substr(3));
  // "ﾃ01_abc" becomes "abc", but "ﾃ01_" has just four characters and stays, so this cut never
  // empties a title.
  if (text.size() > 4 && text[0] == U'ﾃ' && platform::is_digit_numeric_type(text[1]) &&
      platform::is_digit_numeric_type(text[2]) && text[3] == U'_') {
    return platform::to_utf8(text.substr(4));
  }
  return title;
}

}  // namespace

pdf::Document last_bookmarks_rename(pdf::Document output_pdf) {
  toc::Toc new_toc;
  for (const toc::TocEntry& entry : toc::get_toc(output_pdf)) {
    new_toc.push_back(toc::TocEntry{entry.level, renamed(entry.title), entry.page, {}});
  }
  toc::set_toc(output_pdf, new_toc);
  return output_pdf;
}

}  // namespace m12last_bookmarks_rename
