#include "tests/outline/outline_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <regex>

#include "tests/support/support.hpp"

namespace outlinetest {

namespace {

// A string as it stands, a number in its shortest form, anything else as "".
std::string text(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_number()) return "";
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<double>()).ptr);
}

void flatten(const nlohmann::json& items, int level, std::vector<QpdfItem>& out) {
  for (const nlohmann::json& item : items) {
    QpdfItem flat;
    flat.level = level;
    flat.title = text(item.at("title"));
    const nlohmann::json& page = item.at("destpageposfrom1");
    if (page.is_number()) flat.page = static_cast<int>(page.get<double>());
    flat.open = item.at("open").get<bool>();
    flat.object = std::atoi(text(item.at("object")).c_str());
    if (item.at("dest").is_array()) {
      for (const nlohmann::json& part : item.at("dest")) flat.dest.push_back(text(part));
    }
    out.push_back(flat);
    flatten(item.at("kids"), level + 1, out);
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
  static const std::regex in_use(R"(\d{10} \d{5} n)");
  return static_cast<int>(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), in_use), std::sregex_iterator()));
}

std::vector<QpdfItem> qpdf_outline(const std::string& path) {
  std::string output;
  const int status = testsupport::run_command("qpdf --json --json-key=outlines " + quoted(path), &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<QpdfItem> items;
  if (status != 0) return items;
  flatten(nlohmann::json::parse(output).at("outlines"), 1, items);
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
