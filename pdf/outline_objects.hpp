#pragma once
// Object-level access that the outline writer needs: the catalog's /Outlines entry,
// the objects an outline occupies, storing and deleting objects by number, and the
// page object and crop box of every page. Every call throws pdf::Error with the
// engine's message (and "document closed" for a closed handle).
#include <string>
#include <vector>

#include "pdf/document.hpp"

namespace pdf::outline_objects {

// The object number of the catalog's /Outlines dictionary; 0 when there is none or
// it is no indirect object.
int outline_root(const Document& doc);

// The object numbers that the outline rooted at object `root` occupies: the root,
// then every item reachable through /First and /Next, parents before children, each
// number once (an outline that loops back on itself ends where it repeats).
std::vector<int> outline_numbers(const Document& doc, int root);

// A new object number (holding null until stored).
int allocate(Document& doc);

// Parses `text` (one PDF object, references written "n 0 R") and stores it under
// object number `num`, replacing what the number held.
void store(Document& doc, int num, const std::string& text);

// Frees object number `num`.
void remove(Document& doc, int num);

// Points the catalog's /Outlines at object `num`; `num` 0 removes the entry.
void set_outline_root(Document& doc, int num);

// The page object of one page and the height of its crop box (the /CropBox, else
// the /MediaBox, inherited as the page tree says, clipped to the media box; no
// rotation applied), in points.
struct PageTarget {
  int object = 0;
  double crop_height = 0;
};

// Every page's target, in page order, found in one pass over the page tree.
std::vector<PageTarget> page_targets(const Document& doc);

// The engine keeps a file's numbers in single precision. This gives the shortest
// decimal that names the same single-precision value as `engine_value`, as a double,
// so a box the file writes as 841.89 reads as 841.89.
double as_written(double engine_value);

}  // namespace pdf::outline_objects
