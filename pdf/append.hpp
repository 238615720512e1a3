#pragma once
// Appending pages of one open document to the end of another.
//
// One PageAppender serves one source: every page goes through the same copy map,
// so objects that several pages share (fonts, images) are stored once. Each page
// keeps its rotation and its annotations; its links are re-created on the new page:
// a link to a place on the same page, or to another page of this source once that
// page has been appended too, points to the merged copy with the same point and zoom;
// links to other files, launch links and web links are kept; others are dropped.
#include <memory>
#include <vector>

#include "pdf/document.hpp"

namespace pdf {

class PageAppender {
 public:
  // Both documents must stay open while the appender lives. Throws pdf::Error
  // ("cannot copy pages of a password-protected document") for a source that still
  // needs its password: its streams would arrive encrypted, as noise.
  PageAppender(Document& target, const Document& source);
  ~PageAppender();
  PageAppender(const PageAppender&) = delete;
  PageAppender& operator=(const PageAppender&) = delete;

  // Appends page `index` (0-based) of the source to the end of the target.
  // Throws pdf::Error with the engine's message.
  void append(int index);

  // Creates the links that point to other pages of the source, for those whose
  // target page was appended. Call once after the last append, also after a failed
  // one. Throws pdf::Error with the engine's message.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pdf
