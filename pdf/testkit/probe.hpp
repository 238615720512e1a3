#pragma once
// Read-only looks into a document's pages, for checks of merged output.
#include <string>
#include <vector>

#include "pdf/document.hpp"

namespace pdf {

struct LinkInfo {
  std::string kind;               // "page", "uri", "file", "launch", or the action's name
  int page = -1;                  // "page": 0-based target page in this document, -1 when unknown
  double x = 0, y = 0, zoom = 0;  // "page" with /XYZ: the point and zoom
  std::string target;             // "uri": the address; "file"/"launch": the file
  Rect rect;
};

// The link annotations of page `index`, in annotation order. Throws pdf::Error.
std::vector<LinkInfo> page_links(const Document& doc, int index);

// The /Subtype names of page `index`'s annotations, in order. Throws pdf::Error.
std::vector<std::string> annotation_subtypes(const Document& doc, int index);

// Annotation `annot` of page `index` written as PDF text, its direct contents in
// full and references as "n 0 R". Throws pdf::Error.
std::string annotation_text(const Document& doc, int index, int annot);

// How many objects of the file are dictionaries whose /Type is `type` (say "Page"),
// whether or not anything refers to them. Throws pdf::Error.
int objects_of_type(const Document& doc, const std::string& type);

// The address of the engine's document that `doc` holds: two handles hold the same
// document when these are equal. Throws pdf::Error("document closed").
const void* engine_document(const Document& doc);

// The number of entries of the cross-reference table (object 0 included).
int xref_length(const Document& doc);

}  // namespace pdf
