// The outline reader of pdf/ against the engine's own loader: on hand-made outlines of
// every awkward shape, on the damaged-input suite and on files the fixture builder and
// a whole run make, both give the same items, or fail with the same error.
#include "pdf/outline_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/toc.hpp"
#include "pdf/testkit/builder.hpp"
#include "tests/robust/damaged.hpp"

namespace {

using Target = pdf::OutlineNode::Target;

// What a reader gives: its items, or the error it fails with.
struct Reading {
  // Stays empty when the reader fails, even if it had met items before the failure.
  std::vector<pdf::OutlineNode> nodes;
  // Empty means success; describe decides by this alone.
  std::string error;
  int code = 0;
};

// Opening the document is inside the try as well, so bytes that cannot be opened become a Reading
// with an error like any other. An exception that is not a pdf::Error is let through and fails the
// test.
template <class Read>
Reading reading(const std::string& bytes, Read read) {
  Reading result;
  try {
    const pdf::Document doc = pdf::Document::open_memory(bytes);
    result.nodes = read(doc);
  } catch (const pdf::Error& e) {
    result.error = e.what();
    result.code = static_cast<int>(e.code());
  }
  return result;
}

// One line per item: depth, title in quotes, target kind as a number, page. "1 'x' 1 1" is a
// top-level item x of kind 1 on page index 1, the second page. Pages count from 0 here, and -1
// stands for none. Comparing texts makes a failed comparison show both outlines in full.
std::string describe(const Reading& r) {
  if (!r.error.empty()) return "error " + std::to_string(r.code) + ": " + r.error;
  std::string text;
  for (const pdf::OutlineNode& n : r.nodes) {
    text += std::to_string(n.depth) + " '" + n.title + "' " + std::to_string(static_cast<int>(n.target)) + " " +
            std::to_string(n.page) + "\n";
  }
  return text;
}

bool engine_can_load(const std::string& bytes) {
  try {
    return pdf::engine_can_load_outline(pdf::Document::open_memory(bytes));
  } catch (const pdf::Error&) {
    return true;  // the readers then fail alike
  }
}

// Reads `bytes` with both readers and expects the same, where the engine's loader
// can read it at all; gives ours.
Reading expect_same(const std::string& name, const std::string& bytes) {
  // Our reader runs in every case, including those where there is nothing to compare it with.
  const Reading ours = reading(bytes, [](const pdf::Document& d) { return pdf::load_outline(d); });
  // Has to be asked before the engine's loader is called: on some outlines that loader would never
  // come back, and the test would end there.
  if (!engine_can_load(bytes)) return ours;
  const Reading engine = reading(bytes, [](const pdf::Document& d) { return pdf::load_outline_by_engine(d); });
  EXPECT_EQ(describe(ours), describe(engine)) << name;
  return ours;
}

// A two-page document (pages 3 and 4 under root 2) whose outline root is object 5
// with the given entries, items from object 6 on, and `catalog` added to the catalog.
std::string with_outline(const std::string& root, const std::vector<std::string>& items,
                         const std::string& catalog = "",
                         const std::string& pages = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                         const std::vector<std::string>& more = {}) {
  // The place in this list is the object number, counted from 1: catalog, page tree, two pages,
  // outline root. The references written into the cases depend on this order.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R " + catalog + " >>", pages,
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 90 >>",
                                      "<< /Type /Outlines " + root + " >>"};
  // Items take the numbers from 6 on, and the objects in `more` follow them. With one item `more`
  // starts at 7, with two at 8, so adding an item to a case shifts the references to its extra
  // objects.
  objects.insert(objects.end(), items.begin(), items.end());
  objects.insert(objects.end(), more.begin(), more.end());
  return damaged::raw_pdf(objects);
}

// One top-level item (object 6) with `body` besides its title and parent.
std::string one_item(const std::string& body, const std::string& catalog = "") {
  // The root has this one item as its first and last.
  return with_outline("/First 6 0 R /Last 6 0 R /Count 1", {"<< /Title (x) /Parent 5 0 R " + body + " >>"}, catalog);
}

// The name appears in the failure message, which is the way to find the case again.
struct Case {
  std::string name;
  std::string bytes;
};

std::vector<Case> hand_made() {
  // Named destinations for several cases. /d1 holds its target directly and /d2 inside a
  // dictionary with /D; /loop names itself, and the string s2 names s1, which leads to the first
  // page.
  const std::string names =
      "/Dests << /d1 [4 0 R /Fit] /d2 << /D [4 0 R /FitH 10] >> /loop /loop >> "
      "/Names << /Dests << /Names [(s1) [3 0 R /XYZ 0 0 0] (s2) (s1)] >> >>";
  // A page whose parent is object 8, a page tree node that the catalog does not lead to. With one
  // item at 6, this page is object 7 and that node is object 8.
  const std::string orphan = "<< /Type /Page /Parent 8 0 R /MediaBox [0 0 100 100] >>";
  // References to object 40 lead nowhere, since no case has that many objects. In "inner node" the
  // second page sits one step down: the tree lists 3 and 8, and 8 lists 4 and 9, so the pages come
  // in the order 3, 4, 9. In "page listed twice" the tree lists 4, 3, 4. Such cases test how a
  // reference to a page object is turned into a page number.
  return {
      {"tree", with_outline("/First 6 0 R /Last 7 0 R /Count 2",
                            {"<< /Title (A) /Parent 5 0 R /Next 7 0 R /Dest [3 0 R /XYZ 0 0 0] >>",
                             "<< /Title <feff65e5672c> /Parent 5 0 R /Prev 6 0 R /First 8 0 R /Last 8 0 R /Count -1 "
                             "/Dest [4 0 R /Fit] >>",
                             "<< /Title (C) /Parent 7 0 R /A << /S /GoTo /D [4 0 R /Fit] >> >>"})},
      {"int page", one_item("/Dest [1 /Fit]")},
      {"int page past the end", one_item("/Dest [7 /Fit]")},
      {"negative int page", one_item("/Dest [-1 /Fit]")},
      {"empty dest", one_item("/Dest []")},
      {"dest null", one_item("/Dest null")},
      {"dest to the catalog", one_item("/Dest [1 0 R /Fit]")},
      {"dest to a missing object", one_item("/Dest [40 0 R /Fit]")},
      {"dest with another generation", one_item("/Dest [4 1 R /Fit]")},
      {"named dest", one_item("/Dest /d1", names)},
      {"named dest through /D", one_item("/Dest /d2", names)},
      {"string dest", one_item("/Dest (s1)", names)},
      {"string dest naming a string", one_item("/Dest (s2)", names)},
      {"dest name that loops", one_item("/Dest /loop", names)},
      {"missing named dest", one_item("/Dest /none", names)},
      {"go-to by name", one_item("/A << /S /GoTo /D (s1) >>", names)},
      {"go-to without D", one_item("/A << /S /GoTo >>")},
      {"dest before action", one_item("/Dest [4 0 R /Fit] /A << /S /URI /URI (https://example.org/) >>")},
      {"uri", one_item("/A << /S /URI /URI (https://example.org/) >>")},
      {"relative uri", one_item("/A << /S /URI /URI (page.html) >>")},
      {"relative uri on a fragment base", one_item("/A << /S /URI /URI (page=2) >>", "/URI << /Base (#) >>")},
      {"launch", one_item("/A << /S /Launch /F (other.pdf) >>")},
      {"remote go-to", one_item("/A << /S /GoToR /F (other.pdf) /D [3 /Fit] >>")},
      {"named next page", one_item("/A << /S /Named /N /NextPage >>")},
      {"named last page", one_item("/A << /S /Named /N /LastPage >>")},
      {"named first page", one_item("/A << /S /Named /N /FirstPage >>")},
      {"javascript", one_item("/A << /S /JavaScript /JS (app.alert(1)) >>")},
      {"action that is no dictionary", one_item("/A 5")},
      {"no title", with_outline("/First 6 0 R", {"<< /Parent 5 0 R /Dest [3 0 R /Fit] >>"})},
      {"title that is no string", with_outline("/First 6 0 R", {"<< /Title 5 /Parent 5 0 R >>"})},
      {"empty title", with_outline("/First 6 0 R", {"<< /Title () /Parent 5 0 R >>"})},
      {"first names no object", with_outline("/First 40 0 R", {})},
      {"first is a number", with_outline("/First 6", {})},
      {"child names no object",
       with_outline("/First 6 0 R", {"<< /Title (a) /First 40 0 R /Next 7 0 R >>", "<< /Title (b) >>"})},
      {"next is null", with_outline("/First 6 0 R", {"<< /Title (a) /Next null >>"})},
      {"next names no object in a child chain",
       with_outline("/First 6 0 R", {"<< /Title (a) /First 7 0 R /Next 8 0 R >>", "<< /Title (b) /Next 40 0 R >>",
                                     "<< /Title (c) >>"})},
      {"item without parent or prev",
       with_outline("/First 6 0 R", {"<< /Title (a) /Next 7 0 R >>", "<< /Title (b) /Parent 6 0 R >>"})},
      {"direct items", with_outline("/First << /Title (d) /Dest [4 0 R /Fit] /First << /Title (e) >> >>", {})},
      {"next loops", with_outline("/First 6 0 R", {"<< /Title (a) /Next 7 0 R >>", "<< /Title (b) /Next 6 0 R >>"})},
      {"first is its own ancestor",
       with_outline("/First 6 0 R", {"<< /Title (a) /First 7 0 R >>", "<< /Title (b) /First 6 0 R >>"})},
      {"shared child", with_outline("/First 6 0 R", {"<< /Title (a) /First 8 0 R /Next 7 0 R >>",
                                                     "<< /Title (b) /First 8 0 R >>", "<< /Title (c) >>"})},
      {"no pages", with_outline("/First 6 0 R", {"<< /Title (a) /Dest [3 0 R /Fit] >>"}, "",
                                "<< /Type /Pages /Kids [] /Count 0 >>")},
      {"no pages and no target",
       with_outline("/First 6 0 R", {"<< /Title (a) >>"}, "", "<< /Type /Pages /Kids [] /Count 0 >>")},
      {"count above the pages", with_outline("/First 6 0 R", {"<< /Title (a) /Dest [4 0 R /Fit] >>"}, "",
                                             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>")},
      {"count below the pages", with_outline("/First 6 0 R", {"<< /Title (a) /Dest [4 0 R /Fit] >>"}, "",
                                             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>")},
      {"page listed twice",
       with_outline("/First 6 0 R",
                    {"<< /Title (a) /Dest [4 0 R /Fit] /Next 7 0 R >>", "<< /Title (b) /Dest [3 /Fit] >>"}, "",
                    "<< /Type /Pages /Kids [4 0 R 3 0 R 4 0 R] /Count 3 >>")},
      {"page outside the tree", with_outline("/First 6 0 R", {"<< /Title (a) /Dest [7 0 R /Fit] >>"}, "",
                                             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                             {orphan, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>"})},
      {"page in the outline",
       with_outline("/First 6 0 R", {"<< /Title (a) /Parent 5 0 R /Dest [3 0 R /Fit] /Next 3 0 R >>"})},
      {"page without parent", with_outline("/First 6 0 R", {"<< /Title (a) /Dest [7 0 R /Fit] >>"}, "",
                                           "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 3 >>",
                                           {"<< /Type /Page /MediaBox [0 0 100 100] >>"})},
      {"inner node",
       with_outline("/First 6 0 R",
                    {"<< /Title (a) /Dest [8 0 R /Fit] /Next 7 0 R >>", "<< /Title (b) /Dest [9 0 R /Fit] >>"}, "",
                    "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 3 >>",
                    {"<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 9 0 R] /Count 2 >>",
                     "<< /Type /Page /Parent 8 0 R /MediaBox [0 0 200 200] >>"})},
  };
}

TEST(OutlineReader, HandMadeOutlinesReadAsTheEngineReadsThem) {
  // The comparison happens inside expect_same, so its result is not needed here.
  for (const Case& c : hand_made()) expect_same(c.name, c.bytes);
}

// The cases above do reach what they are named for.
TEST(OutlineReader, HandMadeCasesShowTheLoadersRules) {
  // Still compares with the engine where that is possible. The fixed texts below add what a
  // comparison cannot show: that the case has the effect it was made for.
  const auto read = [](const std::string& bytes) { return describe(expect_same("", bytes)); };
  // A child reference that leads nowhere gives an item with an empty title one level down, and the
  // reading stops there: b, the next item of a, does not appear.
  EXPECT_EQ(read(with_outline("/First 6 0 R", {"<< /Title (a) /First 40 0 R /Next 7 0 R >>", "<< /Title (b) >>"})),
            "1 'a' 0 -1\n2 '' 0 -1\n");
  // A plain number as the page counts from 0, so 1 is the second page.
  EXPECT_EQ(read(one_item("/Dest [1 /Fit]")), "1 'x' 1 1\n");
  // The document has two pages, so the last one has index 1.
  EXPECT_EQ(read(one_item("/A << /S /Named /N /LastPage >>")), "1 'x' 1 1\n");
  // A web address has a target kind of its own and no page.
  EXPECT_EQ(read(one_item("/A << /S /URI /URI (https://example.org/) >>")), "1 'x' 2 -1\n");
  // A loop fails the whole outline; a and b are not given as a partial result.
  EXPECT_EQ(read(with_outline("/First 6 0 R", {"<< /Title (a) /Next 7 0 R >>", "<< /Title (b) /Next 6 0 R >>"})),
            "error 2: Cycle detected in outlines");
  // Items held inside their parent: the engine's loader recurses without end on them.
  const std::string direct = with_outline("/First << /Title (d) /Dest [4 0 R /Fit] /First << /Title (e) >> >>", {});
  // Makes sure the case takes the path on which expect_same leaves the engine out, so the next
  // line checks our reader alone.
  EXPECT_FALSE(engine_can_load(direct));
  EXPECT_EQ(read(direct), "1 'd' 1 1\n2 'e' 0 -1\n");
}

TEST(OutlineReader, DamagedInputsReadAsTheEngineReadsThem) {
  // Many of these may fail to read; what counts is that both readers then fail with the same code
  // and message.
  for (const damaged::Named& kind : damaged::all_kinds()) expect_same(kind.name, kind.bytes);
  const std::string good = damaged::good_pdf(4);
  // The last argument runs from 1 to 8: seed 7 gives 8, and seed 8 gives 1 again. The seed is in
  // the name, so a failing input can be picked out.
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    expect_same("flipped " + std::to_string(seed), damaged::flipped(good, seed, 1 + seed % 8));
  }
  // About forty steps over the file's length, from 200 bytes on. The loop is entered only when the
  // file is longer than 200 bytes, so the step is at least 5 and never 0.
  for (std::size_t keep = 200; keep < good.size(); keep += good.size() / 40) {
    expect_same("truncated at " + std::to_string(keep), damaged::truncated(good, keep));
  }
}

TEST(OutlineReader, BuiltAndWrittenOutlinesReadAsTheEngineReadsThem) {
  pdf::build::Layout layout = pdf::build::pages(30);
  // No level is more than one deeper than the one before it, also where the pattern starts over,
  // so every item has a parent one level up.
  const int levels[] = {1, 2, 3, 3, 2, 3, 1, 2};
  // The page is 1 + (i * 7) % 30. As 7 and 30 share no factor, the 60 items reach each of the 30
  // pages twice, and not in page order.
  for (int i = 0; i < 60; ++i)
    layout.outline.push_back({levels[i % 8], "item " + std::to_string(i), 1 + (i * 7) % 30, ""});
  // An item that leads to a web address instead of a page, hence the page -1.
  layout.outline.push_back({1, "web", -1, "https://example.org/"});
  pdf::Document built = pdf::build::make(layout);
  const Reading first = expect_same("built", built.save_to_memory());
  // Guards against both readers losing the same items, which the comparison alone would not
  // notice: 60 + 1 = 61 are expected.
  EXPECT_EQ(first.nodes.size(), layout.outline.size());

  // The outline writer's objects, as every outline stage leaves them.
  toc::Toc list = toc::get_toc(built);
  // Gives the first entry a bare number in place of the destination read from the file, the form
  // in which the bookmark tests hand entries to set_toc. The rewritten outline thus holds both
  // kinds of entry.
  list.front().extra = 0.0;
  toc::set_toc(built, list);
  // Saved again after set_toc, so the bytes hold the outline as our writer puts it and not the one
  // the fixture builder made.
  expect_same("written", built.save_to_memory());
}

}  // namespace
