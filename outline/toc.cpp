#include "outline/toc.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "pdf/outline_objects.hpp"
#include "pdf/outline_tree.hpp"
#include "platform/unicode.hpp"

namespace toc {

namespace objects = pdf::outline_objects;

namespace {

std::string row_message(const char* format, std::size_t row) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(row));
  return text;
}

void check_page(const Toc& toc, std::size_t row, int page_count) {
  const int page = toc[row].page;
  if (page < -1 || page > page_count) {
    throw std::invalid_argument(row_message("row %i: page number out of range", row));
  }
}

// Needs row >= 1, since the row before is read. A level may rise by one step at a time, from 2 to
// 3 but not to 4, and may fall by several at once.
void check_level(const Toc& toc, std::size_t row) {
  const int level = toc[row].level;
  if (level < 1 || level - toc[row - 1].level > 1) {
    throw std::invalid_argument(row_message("bad hierarchy level in row %i", row));
  }
}

// One outline object of the table that set_toc writes; references are indexes into
// the table (0 the root), 0 meaning none except for `parent`.
struct Item {
  // Number of direct children, negative when they start hidden; 0 leaves /Count out.
  int count = 0;
  std::string action;
  std::size_t first = 0, last = 0, next = 0, prev = 0;
  std::size_t parent = 0;
  // Already a PDF token with its delimiters, so object_text appends it unchanged.
  std::string title;
  std::optional<std::array<double, 3>> color;
  int flags = 0;
};

void append_reference(std::string& text, const char* key, int number) {
  text += key;
  text += std::to_string(number);
  text += " 0 R";
}

std::string object_text(const std::vector<Item>& items, const std::vector<int>& xref, std::size_t index) {
  const Item& item = items[index];
  const bool root = index == 0;
  std::string text = "<<";
  if (item.count != 0) text += "/Count " + std::to_string(item.count);
  text += item.action;
  if (item.first != 0) append_reference(text, "/First ", xref[item.first]);
  if (item.last != 0) append_reference(text, "/Last ", xref[item.last]);
  if (item.next != 0) append_reference(text, "/Next ", xref[item.next]);
  if (!root) append_reference(text, "/Parent ", xref[item.parent]);
  if (item.prev != 0) append_reference(text, "/Prev ", xref[item.prev]);
  if (!root) text += "/Title" + item.title;
  if (item.color) {
    text += "/C[ " + format_number((*item.color)[0]) + " " + format_number((*item.color)[1]) + " " +
            format_number((*item.color)[2]) + "]";
  }
  if (item.flags > 0) text += "/F " + std::to_string(item.flags);
  if (root) text += "/Type/Outlines";
  text += ">>";
  return text;
}

void remove_outline(pdf::Document& doc) {
  const int root = objects::outline_root(doc);
  // The numbers are collected in full before the first object is removed.
  for (int num : objects::outline_numbers(doc, root)) objects::remove(doc, num);
  objects::set_outline_root(doc, 0);
}

const char kHex[] = "0123456789abcdef";

void append_hex_byte(std::string& out, unsigned byte) {
  out += kHex[(byte >> 4) & 0xF];
  out += kHex[byte & 0xF];
}

// Characters that a literal string cannot carry unchanged: beyond one byte, or bytes
// whose PDFDocEncoding meaning differs from Latin-1.
bool needs_utf16(char32_t c) { return c > 0xFF || (c >= 0x80 && c <= 0xA0) || c == 0xAD; }

}  // namespace

Toc get_toc(const pdf::Document& doc, int max_depth) {
  if (doc.is_closed()) throw pdf::Error("document closed");
  if (doc.needs_password()) throw pdf::Error("cannot initialize - document still encrypted");
  Toc toc;
  for (const pdf::OutlineNode& node : pdf::load_outline(doc, max_depth)) {
    TocEntry entry;
    entry.level = node.depth;
    entry.title = node.title.empty() ? " " : node.title;
    // An internal target that names no page reads as page 0.
    entry.page = node.target == pdf::OutlineNode::Target::Internal ? node.page + 1 : -1;
    toc.push_back(std::move(entry));
  }
  return toc;
}

void check_toc(const Toc& toc, int page_count) {
  if (toc.empty()) return;
  if (toc[0].level != 1) throw std::invalid_argument("hierarchy level of item 0 must be 1");
  for (std::size_t i = 1; i < toc.size(); ++i) {
    // A row's page is checked before the next row's level, which decides the message when a list
    // has several errors.
    check_page(toc, i - 1, page_count);
    check_level(toc, i);
  }
  check_page(toc, toc.size() - 1, page_count);
}

void check_last_entry(const Toc& toc, int page_count) {
  if (toc.empty()) return;
  const std::size_t last = toc.size() - 1;
  // A single entry has no row before it for check_level to read.
  if (last == 0) {
    check_toc(toc, page_count);
    return;
  }
  check_level(toc, last);
  check_page(toc, last, page_count);
}

int set_toc(pdf::Document& doc, const Toc& toc, int collapse) {
  if (doc.is_closed() || doc.needs_password()) throw std::invalid_argument("document closed or encrypted");
  if (toc.empty()) {
    remove_outline(doc);
    return 0;
  }
  const int page_count = doc.page_count();
  check_toc(toc, page_count);

  const std::size_t n = toc.size();
  const std::vector<pdf::outline_objects::PageTarget> targets = objects::page_targets(doc);

  // The new outline takes over the numbers the old one held, and only what is
  // missing is allocated. That keeps the xref short: a deleted object never reaches
  // the file as an object, but its number stays as a free xref entry, and outlines
  // are replaced many times in a run (once per added bookmark while they are built).
  const int old_root = objects::outline_root(doc);
  const std::vector<int> old_numbers = objects::outline_numbers(doc, old_root);
  // Slot 0 is the root, and 0 marks a slot still without a number. Three entries need four
  // numbers: of seven old ones three are removed, and with two old ones two more are allocated.
  std::vector<int> xref(n + 1, 0);
  for (std::size_t i = 0; i < xref.size() && i < old_numbers.size(); ++i) xref[i] = old_numbers[i];
  for (std::size_t i = n + 1; i < old_numbers.size(); ++i) objects::remove(doc, old_numbers[i]);
  for (int& num : xref) {
    if (num == 0) num = objects::allocate(doc);
  }

  std::vector<Item> items(n + 1);
  // Holds the latest item at each level, with the root at level 0. Levels 1, 2, 2, 1, 2 give the
  // parents 0, 1, 1, 0, 4. Stale deeper slots do no harm, because check_toc lets a level rise by
  // one only, so the slot above was refreshed first. The same rule keeps levels at n or below,
  // within the table.
  std::vector<std::size_t> lvltab(n + 2, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    const TocEntry& o = toc[i - 1];
    const int lvl = o.level;
    Item& item = items[i];
    item.title = get_pdf_str(o.title);

    // Page 5 of 10 becomes index 4, while 0 and -1 both become 0. A document without pages gives
    // -1, which skips the lookup in targets.
    const int pno = std::min(page_count - 1, std::max(0, o.page - 1));
    int page_xref = 0;
    double page_height = 0;
    if (pno >= 0) {
      page_xref = targets[static_cast<std::size_t>(pno)].object;
      page_height = targets[static_cast<std::size_t>(pno)].crop_height;
    }
    const std::pair<double, double> top{72.0, page_height - 36.0};
    Destination dest;
    dest.kind = o.page < 0 ? Destination::Kind::None : Destination::Kind::GoTo;
    dest.to = top;
    dest.zoom = 0;
    if (const double* offset = std::get_if<double>(&o.extra)) {
      dest.to = std::pair<double, double>{72.0, page_height - *offset};
    } else if (const Destination* record = std::get_if<Destination>(&o.extra)) {
      dest = *record;
      // On a page 842 points high, a y of 210 from the top becomes 632 from the bottom.
      dest.to = record->to ? std::pair<double, double>{record->to->first, page_height - record->to->second} : top;
      item.color = record->color;
      item.flags = (record->italic ? 1 : 0) + 2 * (record->bold ? 1 : 0);
    }
    // A document without pages offers no target page.
    item.action = pno >= 0 ? getDestStr(page_xref, dest) : std::string();

    const std::size_t parent = lvltab[static_cast<std::size_t>(lvl - 1)];
    lvltab[static_cast<std::size_t>(lvl)] = i;
    item.parent = parent;
    Item& up = items[parent];
    // Siblings share a level, so the steps of one parent all have the same sign. With collapse 1,
    // two children at level 2 give their parent -2, which a viewer shows closed.
    up.count += (lvl > collapse && collapse != 0) ? -1 : 1;
    if (up.first == 0) {
      up.first = i;
    } else {
      item.prev = up.last;
      items[up.last].next = i;
    }
    up.last = i;
  }

  for (std::size_t i = 0; i <= n; ++i) objects::store(doc, xref[i], object_text(items, xref, i));
  if (old_root != xref[0]) objects::set_outline_root(doc, xref[0]);
  return static_cast<int>(n);
}

std::string get_pdf_str(const std::string& text) {
  if (text.empty()) return "()";
  const std::u32string code_points = platform::to_code_points(text);
  if (std::any_of(code_points.begin(), code_points.end(), needs_utf16)) {
    std::string out = "<feff";
    // High byte first, as the feff mark announces: U+3042 is written 3042, and a character above
    // U+FFFF takes two units.
    for (char16_t unit : platform::to_utf16(text)) {
      append_hex_byte(out, static_cast<unsigned>(unit) >> 8);
      append_hex_byte(out, static_cast<unsigned>(unit) & 0xFF);
    }
    out += ">";
    return out;
  }
  std::string out = "(";
  for (char32_t c : code_points) {
    const unsigned n = static_cast<unsigned>(c);
    if (n >= 32 && n <= 126) {
      // An unescaped bracket or backslash could end the string early or change what follows.
      if (c == U'(' || c == U')' || c == U'\\') out += '\\';
      out += static_cast<char>(n);
    } else if (n >= 128) {
      // Only U+00A1 and above get here, as needs_utf16 caught the rest; 233 is written \351.
      char octal[16];
      std::snprintf(octal, sizeof octal, "\\%03o", n);
      out += octal;
    } else if (n == 8) {
      out += "\\b";
    } else if (n == 9) {
      out += "\\t";
    } else if (n == 10) {
      out += "\\n";
    } else if (n == 12) {
      out += "\\f";
    } else if (n == 13) {
      out += "\\r";
    } else {
      // Other control characters and 127 are replaced by code 183, a middle dot.
      out += "\\267";
    }
  }
  out += ")";
  return out;
}

std::string getDestStr(int page_xref, const std::optional<Destination>& dest) {
  if (!dest || dest->kind != Destination::Kind::GoTo) return "";
  const std::pair<double, double> to = dest->to.value_or(std::pair<double, double>{0.0, 0.0});
  return "/A<</S/GoTo/D[" + std::to_string(page_xref) + " 0 R/XYZ " + format_number(to.first) + " " +
         format_number(to.second) + " " + format_number(dest->zoom) + "]>>";
}

std::string format_number(double value) {
  // Negative zero also equals 0, so "-0" is never written.
  if (!std::isfinite(value) || value == 0) return "0";
  // The mantissa's six digits and the decimal exponent, after rounding.
  char scientific[32];
  // 841.89 gives 8.41890e+02: digits 841890 and exponent 2, so three digits go before the point.
  // Taking the exponent after rounding matters for 999999.7, which becomes 1.00000e+06.
  std::snprintf(scientific, sizeof scientific, "%.5e", std::fabs(value));
  std::string digits;
  const char* p = scientific;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  std::string out = value < 0 ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    // 0.05 has exponent -2, so one zero goes between the point and the digits.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Exponent 6 needs seven whole digits, one more than the mantissa has, so a zero is added.
    if (digits.size() < whole) digits.append(whole - digits.size(), '0');
    out += digits.substr(0, whole);
    if (digits.size() > whole) out += "." + digits.substr(whole);
  }
  // Without a point the zeros belong to the number, and stripping them would turn 1000000 into 1.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

}  // namespace toc
