#pragma once
// Independent looks at written PDFs for the outline tests: the object texts as they
// stand in the file's bytes, and the outline as qpdf reads it.
#include <map>
#include <string>
#include <vector>

namespace outlinetest {

// Object number -> the object's text as written between "n 0 obj" and "endobj".
std::map<int, std::string> pdf_objects(const std::string& bytes);

// The number of entries of the file's last cross-reference table ("xref 0 n").
int xref_entries(const std::string& bytes);

// The number of objects the file marks in use in its cross-reference table.
int live_objects(const std::string& bytes);

struct QpdfItem {
  int level = 0;
  std::string title;
  int page = 0;  // qpdf's destpageposfrom1, 0 when none
  bool open = false;
  int object = 0;                 // the item's object number
  std::vector<std::string> dest;  // the destination array as qpdf prints it
};

// The outline of the PDF at `path` as `qpdf --json --json-key=outlines` gives it,
// flattened parents first. Fails the test when qpdf fails.
std::vector<QpdfItem> qpdf_outline(const std::string& path);

// True when `qpdf --check` passes on the file; its output in `report`.
bool qpdf_check(const std::string& path, std::string* report = nullptr);

}  // namespace outlinetest
