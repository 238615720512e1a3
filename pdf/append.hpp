#pragma once
// Appending pages of one open document to the end of another.
//
// One PageAppender serves one source: every page goes through the same copy map,
// so objects that several pages share (fonts, images) are stored once. Each page
// keeps its rotation and its annotations; its links are re-created on the new page:
// a link to a place on the same page, or to another page of this source once that
// page has been appended too, points to the merged copy with the same point and zoom;
// links to other files, launch links and web links are kept; others are dropped.
// Every action an annotation carries (each of a /Next chain, each /AA entry) follows
// the same rule, so scripts, form submissions and the like never arrive; nothing of
// the source's page tree or catalog arrives beyond the pages appended.
#include <memory>
#include <vector>

#include "pdf/document.hpp"

namespace pdf {

class PageAppender {
 public:
  // Both documents must stay open while the appender lives. Throws pdf::Error
  // ("cannot copy pages of a password-protected document") for a source that still
  // needs its password: its streams would arrive encrypted, as noise; and with the
  // reason when the source's page tree gives no page at all for being damaged (a
  // negative page count, a root the engine cannot load).
  PageAppender(Document& target, const Document& source);
  ~PageAppender();
  PageAppender(const PageAppender&) = delete;
  PageAppender& operator=(const PageAppender&) = delete;

  // Appends page `index` (0-based) of the source to the end of the target.
  // Throws pdf::Error with the engine's message, and with what damaged the page
  // tree for a page that the damage hides.
  void append(int index);

  // Carries the annotations whose go-tos wait for later pages of the source: each
  // go-to to a page that was appended points to its copy, the others are left out
  // (and a link whose own target was not appended with them). Call once after the
  // last append, also after a failed one. Throws pdf::Error with the engine's message.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pdf
