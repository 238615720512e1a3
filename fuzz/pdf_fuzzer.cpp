// libFuzzer entry: the bytes are taken as a PDF and sent down the road that every
// source takes in a run: open, count, read the outline, copy every page into a new
// document, write the outline there, save. Engine errors are expected; anything the
// sanitizers or a crash report is a fault, and so is any input on which the outline
// reader and the engine's own loader disagree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <stdexcept>

#include "outline/toc.hpp"
#include "pdf/append.hpp"
#include "pdf/document.hpp"
#include "pdf/outline_tree.hpp"

namespace {

// Damaged files can claim millions of pages; the first few exercise every path.
constexpr int kMaxPages = 32;

// A reader's items, or its error, as text; `repaired` tells whether the engine had to
// rebuild the file's cross-reference table while the reader ran.
template <class Read>
std::string reading(const std::string& bytes, Read read, bool* repaired) {
  std::string text;
  *repaired = false;
  try {
    const pdf::Document doc = pdf::Document::open_memory(bytes);
    const bool repaired_at_open = doc.was_repaired();
    try {
      for (const pdf::OutlineNode& node : read(doc)) {
        text += std::to_string(node.depth) + " " + std::to_string(static_cast<int>(node.target)) + " " +
                std::to_string(node.page) + " " + node.title + "\n";
      }
    } catch (const pdf::Error& e) {
      text = "error " + std::to_string(static_cast<int>(e.code())) + ": " + e.what();
    }
    *repaired = !repaired_at_open && doc.was_repaired();
  } catch (const pdf::Error& e) {
    text = "error " + std::to_string(static_cast<int>(e.code())) + ": " + e.what();
  }
  return text;
}

// Each reader on a document of its own: the engine's loader repairs what it reads.
// A file that is repaired while its outline is read is left out of the comparison:
// the engine's loader caches the page tree before it reads the items, so after a
// repair in the middle it looks pages up in a tree that no longer holds them and
// fails ("non-page object in page tree") where the repaired file has the page.
void compare_outline_readers(const std::string& bytes) {
  bool repaired = false;
  const std::string ours = reading(
      bytes, [](const pdf::Document& d) { return pdf::load_outline(d); }, &repaired);
  if (repaired) return;
  const std::string engine = reading(
      bytes, [](const pdf::Document& d) { return pdf::load_outline_by_engine(d); }, &repaired);
  if (repaired) return;
  if (ours != engine) {
    std::fprintf(stderr, "outline readers differ\nours:\n%s\nengine:\n%s\n", ours.c_str(), engine.c_str());
    std::abort();
  }
}

void exercise(const std::string& bytes) {
  compare_outline_readers(bytes);
  pdf::Document source = pdf::Document::open_memory(bytes);
  const int count = source.page_count();
  toc::Toc outline;
  try {
    outline = toc::get_toc(source);
  } catch (const pdf::Error&) {
    // An outline the engine cannot load is read as none.
  }
  pdf::Document merged = pdf::Document::create();
  {
    pdf::PageAppender appender(merged, source);
    for (int page = 0; page < count && page < kMaxPages; ++page) {
      try {
        appender.append(page);
      } catch (const pdf::Error&) {
        // A page that cannot be copied is left out, as the merge does.
      }
    }
    try {
      appender.finish();
    } catch (const pdf::Error&) {
    }
  }
  const int merged_pages = merged.page_count();
  if (merged_pages == 0) return;
  // Targets beyond the copied pages point nowhere, as after a merge that stopped.
  for (toc::TocEntry& entry : outline) {
    if (entry.page > merged_pages) entry.page = -1;
  }
  try {
    toc::set_toc(merged, outline);
  } catch (const std::invalid_argument&) {
    // A list the writer refuses leaves the document as it was.
  }
  (void)merged.save_to_memory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    exercise(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    // Refusals of the engine are the expected outcome for most inputs.
  }
  return 0;
}
