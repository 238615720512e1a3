/*
 * Lets the outline tests look at a PDF by other means than the code that wrote it. qpdf_outline
 * runs qpdf on a file, parses its JSON with a small parser and flattens the tree of bookmarks into
 * one list, each parent before its children; qpdf_check reports whether qpdf accepts the file. The
 * remaining helpers search the raw bytes for objects and for the cross-reference table, so they
 * need a file that stores both as plain text.
 */
#include "tests/outline/outline_support.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <regex>
#include <stdexcept>
#include <variant>

#include "tests/support/support.hpp"

namespace outlinetest {

namespace {

// Just enough JSON for qpdf's output.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json>;
// One JSON value. Arrays and objects are held by pointer because they contain Json, which is not
// complete at this point; copies therefore share their children.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>> v;
  // Throws when the value is not an object or lacks the key, so unexpected output from qpdf stops
  // the test instead of passing as empty.
  const Json& operator[](const std::string& key) const { return std::get<std::shared_ptr<JsonObject>>(v)->at(key); }
  const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(v); }
  // Numbers come out in their shortest form, 595.0 as 595, so tests can compare them as strings.
  // Null, booleans and containers give the empty text.
  std::string text() const {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) {
      char buffer[64];
      return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, *d).ptr);
    }
    return "";
  }
};

// Reads by recursive descent with i_ as the only position. object, array and string start on their
// opening character, and every method leaves i_ just behind what it read. The text is held by
// reference and must outlive the parser.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : s_(text) {}
  Json parse() {
    skip();
    // at() throws when the text ends too soon, so cut-off input ends in an exception.
    const char c = s_.at(i_);
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') return Json{string()};
    if (s_.compare(i_, 4, "true") == 0) return i_ += 4, Json{true};
    if (s_.compare(i_, 5, "false") == 0) return i_ += 5, Json{false};
    if (s_.compare(i_, 4, "null") == 0) return i_ += 4, Json{nullptr};
    std::size_t used = 0;
    // Whatever is left must be a number; stod throws if it is not, and used tells how far to
    // advance. Copying only 40 characters avoids copying the whole rest for each number.
    const double d = std::stod(s_.substr(i_, 40), &used);
    i_ += used;
    return Json{d};
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  Json object() {
    auto obj = std::make_shared<JsonObject>();
    ++i_;
    for (skip(); s_.at(i_) != '}'; skip()) {
      std::string key = string();
      skip();
      ++i_;  // ':'
      (*obj)[key] = parse();
      skip();
      if (s_.at(i_) == ',') ++i_;
    }
    ++i_;
    return Json{obj};
  }
  Json array() {
    auto arr = std::make_shared<JsonArray>();
    ++i_;
    for (skip(); s_.at(i_) != ']'; skip()) {
      arr->push_back(parse());
      skip();
      if (s_.at(i_) == ',') ++i_;
    }
    ++i_;
    return Json{arr};
  }
  std::string string() {
    std::string out;
    ++i_;
    while (s_.at(i_) != '"') {
      if (s_[i_] == '\\') {
        ++i_;
        const char e = s_.at(i_);
        if (e == 'u') {
          // Four hex digits become UTF-8 of one, two or three bytes: 56F3 turns into E5 9B B3.
          const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_ + 1, 4), nullptr, 16));
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          // Passes the four digits; the increment below passes the u itself.
          i_ += 4;
        } else {
          // An escaped quote, backslash or slash stands for itself.
          out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
        }
        ++i_;
      } else {
        out += s_[i_++];
      }
    }
    ++i_;
    return out;
  }
  const std::string& s_;
  std::size_t i_ = 0;
};

void flatten(const JsonArray& items, int level, std::vector<QpdfItem>& out) {
  for (const Json& item : items) {
    QpdfItem flat;
    flat.level = level;
    flat.title = item["title"].text();
    const Json& page = item["destpageposfrom1"];
    // Without a target page qpdf gives null, and the page keeps its default.
    if (const auto* d = std::get_if<double>(&page.v)) flat.page = static_cast<int>(*d);
    flat.open = std::get<bool>(item["open"].v);
    // The reference reads like "12 0 R", and atoi stops after the 12.
    flat.object = std::atoi(item["object"].text().c_str());
    if (std::holds_alternative<std::shared_ptr<JsonArray>>(item["dest"].v)) {
      for (const Json& part : item["dest"].array()) flat.dest.push_back(part.text());
    }
    // Added before its children are visited, which gives the order in which an outline is read.
    out.push_back(flat);
    flatten(item["kids"].array(), level + 1, out);
  }
}

// For the shell: blanks and most signs are kept, but the path itself must not contain a single
// quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::map<int, std::string> pdf_objects(const std::string& bytes) {
  std::map<int, std::string> objects;
  // Matches "12 0 obj" at the start of a line; group 2 is the object number, and only generation 0
  // is found.
  static const std::regex header(R"((^|\n)(\d+) 0 obj\s*)");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), header); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
    const std::size_t end = bytes.find("endobj", start);
    std::string text = bytes.substr(start, end - start);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // If a number occurs twice, the later object replaces the earlier one.
    objects[std::stoi((*it)[2].str())] = text;
  }
  return objects;
}

int xref_entries(const std::string& bytes) {
  // The last table in the file is used; the line breaks on both sides keep startxref from
  // matching. Without a table the result is -1.
  const std::size_t at = bytes.rfind("\nxref\n");
  if (at == std::string::npos) return -1;
  int first = 0, count = 0;
  // 6 is the length of the text searched for. The line behind it, such as "0 19", gives the first
  // number and the count, here 19.
  std::sscanf(bytes.c_str() + at + 6, "%d %d", &first, &count);
  return count;
}

int live_objects(const std::string& bytes) {
  // Entries in use end in n and free ones in f, so only the former are counted.
  static const std::regex in_use(R"(\d{10} \d{5} n)");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), in_use), std::sregex_iterator()));
}

std::vector<QpdfItem> qpdf_outline(const std::string& path) {
  std::string output;
  const int status = testsupport::run_command("qpdf --json --json-key=outlines " + quoted(path), &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<QpdfItem> items;
  // The failure is already recorded, and the output of a failed run is not parsed.
  if (status != 0) return items;
  const Json json = JsonParser(output).parse();
  flatten(json["outlines"].array(), 1, items);
  return items;
}

bool qpdf_check(const std::string& path, std::string* report) {
  std::string output;
  // Error output is joined in so that the report holds qpdf's complaints. Any status but 0 counts
  // as failure, which includes files qpdf only warns about.
  const int status = testsupport::run_command("qpdf --check " + quoted(path) + " 2>&1", &output);
  if (report != nullptr) *report = output;
  return status == 0;
}

}  // namespace outlinetest
