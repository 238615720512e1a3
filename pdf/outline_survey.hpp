#pragma once
// Internal to pdf/: the shape of a document's outline as the engine's loader walks it,
// found without recursion: which items it yields, at which level, and how deep it
// nests. Nothing is decoded or resolved here.
#include "pdf/context.hpp"

namespace pdf::detail {

struct OutlineVisit {
  pdf_obj* item;  // borrowed from the document
  int level;      // 1 for a top-level item
};

// What survey_outline found; the visits are in engine-allocated memory, given back
// when the survey goes.
struct OutlineSurvey {
  OutlineSurvey() = default;
  OutlineSurvey(const OutlineSurvey&) = delete;
  OutlineSurvey& operator=(const OutlineSurvey&) = delete;
  ~OutlineSurvey();

  OutlineVisit* visits = nullptr;  // the items the loader yields, in its order
  int count = 0, capacity = 0;
  int deepest = 0;        // the deepest level the loader nests to
  bool repeated = false;  // an item came round again: the loader refuses it
  bool direct = false;    // an item is held inside another object, not on its own
};

// Walks `doc`'s outline as the loader does: an item, its children, then its next
// sibling, over dictionaries. It stops where an item repeats, and once the depth
// passes `limit`. The loader yields an entry that is no dictionary (a /First or /Next
// that names no item) as an empty item and then stops, so the visits end there,
// while the walk goes on for the depth and repeats, as the loader's check of the
// tree does. With `mend`, an item held as an object of its own gets the /Parent and
// /Prev that the walk found it under, and its parent the /Last, as the loader's check
// mends them: what is read afterwards may read them, when a damaged file shares
// objects between its outline and its page tree or name trees. (The loader mends an
// item held inside another object too, and recurses without end when that object
// holds the item.)
// Must run inside fz_try (it raises), on a survey made outside it.
void survey_outline(fz_context* ctx, pdf_document* doc, int limit, bool mend, OutlineSurvey* survey);

}  // namespace pdf::detail
