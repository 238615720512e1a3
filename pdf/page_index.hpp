#pragma once
// Every page object of a document, in page order, found in one walk of its page
// tree, and the way back from a page object to its index. The engine's own lookup
// walks the tree from its root for every page, which costs the square of the pages
// when one /Kids array holds them all; this costs one pass whatever the shape.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/document.hpp"

struct pdf_obj;

namespace pdf {

class PageIndex {
 public:
  // Walks `doc`'s page tree up to the page count that its root claims. A damaged
  // tree never throws: the walk keeps the pages found before the damage and says
  // why it stopped (fault()). Throws "document closed" for a closed handle.
  explicit PageIndex(const Document& doc);

  // The pages found: all that the tree claims unless fault() says otherwise.
  int size() const { return static_cast<int>(pages_.size()); }

  // The 0-based index of the page held in object `object`; -1 when no page of the
  // document is that object (the first index when the tree lists it twice).
  int index_of(int object) const;

  // Empty when every page that the root claims was found; else why the walk ended
  // early, with the engine's message where the engine refused an object.
  const std::string& fault() const { return fault_; }

  // The dictionary of page `index` (0 <= index < size()), borrowed: valid while
  // this index lives. For the code of pdf/ only.
  pdf_obj* page(int index) const { return pages_[static_cast<std::size_t>(index)].get(); }

 private:
  struct Drop {
    void operator()(pdf_obj* obj) const;
  };
  using Ref = std::unique_ptr<pdf_obj, Drop>;

  void walk(pdf_document* doc, Ref root, int claimed);

  std::vector<Ref> pages_;
  std::vector<Ref> nodes_;  // the inner nodes met, kept so that a node met twice is known
  std::unordered_map<int, int> index_of_object_;
  std::string fault_;
};

}  // namespace pdf
