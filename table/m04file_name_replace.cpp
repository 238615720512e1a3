/*
 * Rewrites the names of a TreeData table, sorts its rows by the rewritten "sortpath" and puts a
 * running first page in front of each row. The order of the steps matters: the sort reads
 * rewritten paths, and the page sum must follow the final row order. "Full Path" is left alone, so
 * it still names the file on disk. The work is done on a copy, and the caller's table stays as it
 * was.
 */
#include "table/m04file_name_replace.hpp"

#include <algorithm>
#include <string_view>

#include "platform/unicode.hpp"

namespace m04file_name_replace {

namespace {

using platform::is_decimal_digit;

constexpr std::u32string_view kBody = U"【本文】";
constexpr std::u32string_view kCover = U"【鑑】";
constexpr std::u32string_view kCoverMarker = U"ｶ鑑_";
constexpr std::u32string_view kAttachOpen = U"【添付";
constexpr char32_t kAttachClose = U'】';
constexpr char32_t kAttachMarker = U'ﾃ';

// `from` must not be empty: it would match at every position without moving `i`, and the loop
// would not end. Replaced text is not scanned again.
std::u32string replace_all(const std::u32string& text, std::u32string_view from, std::u32string_view to) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// "【添付" + one or more digits + "】" becomes "ﾃ" + the digits + "_", scanning left to right.
std::u32string mark_attachments(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, kAttachOpen.size(), kAttachOpen) == 0) {
      std::size_t end = i + kAttachOpen.size();
      while (end < text.size() && is_decimal_digit(text[end])) ++end;
      const std::size_t digits = end - (i + kAttachOpen.size());
      // "【添付12】x" becomes "ﾃ12_x". Without a digit or the closing bracket nothing is consumed, and
      // the text is copied on one character at a time.
      if (digits > 0 && end < text.size() && text[end] == kAttachClose) {
        out += kAttachMarker;
        out.append(text, i + kAttachOpen.size(), digits);
        out += U'_';
        i = end + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// True when `text` starts with `zeros` literal "0"s, then `digits` decimal digits, then "-".
bool has_number_prefix(const std::u32string& text, std::size_t zeros, std::size_t digits) {
  const std::size_t length = zeros + digits + 1;
  // This check keeps every index below in range.
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < zeros; ++i) {
    if (text[i] != U'0') return false;
  }
  for (std::size_t i = zeros; i < zeros + digits; ++i) {
    if (!is_decimal_digit(text[i])) return false;
  }
  return text[zeros + digits] == U'-';
}

// Code-point order of two sort paths, each '/' compared as '\\': the rows follow the
// order of the Windows paths, which the walk joins with backslashes, so that one tree
// gives one order on every platform. UTF-8 byte order is code-point order, and both
// separators are single bytes.
bool sorts_before(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put non-ASCII bytes before ASCII ones. With '/' read as
  // '\\' (0x5C), "a/b" sorts after "aZb" but before "a_b".
  const auto key = [](char c) { return static_cast<unsigned char>(c == '/' ? '\\' : c); };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&key](char x, char y) { return key(x) < key(y); });
}

bool ends_with_lower_pdf(const std::string& text) {
  return text.size() >= 4 && text.compare(text.size() - 4, 4, ".pdf") == 0;
}

}  // namespace

table::Cell modify_name(const table::Cell& value) {
  const std::string* text = table::text_of(value);
  if (text == nullptr) return value;
  std::u32string s = platform::to_code_points(*text);
  // The test is case-sensitive, so "01-x.PDF" takes the other branch and becomes "x.PDF", while
  // "01-x.pdf" keeps its number.
  if (ends_with_lower_pdf(*text)) {
    s = replace_all(s, kBody, U"");
    s = replace_all(s, kCover, kCoverMarker);
    s = mark_attachments(s);
    // The prefix is tested after the tags are gone: "【本文】0012-a.pdf" first becomes "0012-a.pdf",
    // then "a.pdf".
    if (has_number_prefix(s, 2, 2)) s.erase(0, 5);
  } else if (has_number_prefix(s, 0, 2)) {
    s.erase(0, 3);
  }
  return platform::to_utf8(s);
}

table::TreeData modify_pdf_names_in_all_columns(const table::TreeData& df) {
  table::TreeData out = df;
  const std::size_t full_path = df.column(table::kFullPath);
  for (table::Row& row : out.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c != full_path) row[c] = modify_name(row[c]);
    }
  }

  const std::size_t sortpath = out.column(table::kSortpath);
  // A stable sort keeps rows with equal paths in their incoming order. Cells without text come
  // first, and two of them compare as equal, which the sort's ordering rules require.
  std::stable_sort(out.rows.begin(), out.rows.end(), [sortpath](const table::Row& a, const table::Row& b) {
    const std::string* x = table::text_of(a[sortpath]);
    const std::string* y = table::text_of(b[sortpath]);
    if (x == nullptr || y == nullptr) return x == nullptr && y != nullptr;
    return sorts_before(*x, *y);
  });

  // This index is taken before "Page All" goes in front, hence the + 1 when the widened row is
  // read. Page counts 2, 0, 3 give first pages 0, 2, 2; a cell without an integer adds nothing.
  const std::size_t page_count = out.column(table::kPageCount);
  std::int64_t running = 0;
  for (table::Row& row : out.rows) {
    table::Row with_first_page;
    with_first_page.reserve(row.size() + 1);
    with_first_page.emplace_back(running);
    for (table::Cell& cell : row) with_first_page.push_back(std::move(cell));
    const std::int64_t* pages = table::int_of(with_first_page[page_count + 1]);
    running += pages != nullptr ? *pages : 0;
    row = std::move(with_first_page);
  }
  out.columns.insert(out.columns.begin(), table::kPageAll);
  return out;
}

}  // namespace m04file_name_replace
