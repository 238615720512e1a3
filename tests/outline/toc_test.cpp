/*
 * Pins the outline writer and reader by saving a document after toc::set_toc and looking at it
 * from outside, as raw object text and as qpdf lists it. The formatters for numbers, strings and
 * destinations are tested first, because the object texts expected later are made of the same
 * pieces. Round trips through toc::get_toc show which lists come back unchanged and which values
 * are normalised on the way. Several tests call set_toc repeatedly on one document, so their steps
 * depend on each other, and a Written shows the document only as it was when constructed.
 */
#include "outline/toc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <stdexcept>

#include "pdf/testkit/builder.hpp"
#include "pdf/testkit/probe.hpp"
#include "tests/outline/outline_support.hpp"
#include "tests/support/support.hpp"

namespace {

using toc::Destination;
using toc::Toc;
using toc::TocEntry;
using Kind = Destination::Kind;

// Leaves the fourth value empty, so set_toc picks its default target: 72 across and 36 below the
// top of the page.
TocEntry entry(int level, const std::string& title, int page) { return TocEntry{level, title, page, {}}; }

// The default target is derived from the page height, so pages of differing heights make a target
// computed for the wrong page show up in its number.
pdf::build::Layout pages_of_heights(std::vector<double> heights, double width = 595.28) {
  pdf::build::Layout layout;
  for (double h : heights) layout.pages.push_back(pdf::build::Page{width, h, 0, "p"});
  return layout;
}

// A document saved and looked at from outside: its bytes, objects and qpdf's view.
struct Written {
  testsupport::TempDir dir;
  std::string path;
  std::string bytes;
  // Object text by object number.
  std::map<int, std::string> objects;
  std::vector<outlinetest::QpdfItem> items;
  // Number of the outline root named by the catalog; stays 0 when the catalog has no /Outlines
  // entry, which is how a removed outline is recognised.
  int root = 0;

  // The object parser reads the bytes and qpdf reads the file at path, so both views describe one
  // and the same save. A failed qpdf check is recorded without stopping, and the members are still
  // filled.
  explicit Written(pdf::Document& doc) {
    path = dir / "written.pdf";
    bytes = doc.save_to_memory();
    testsupport::write_file(path, bytes);
    objects = outlinetest::pdf_objects(bytes);
    std::string report;
    EXPECT_TRUE(outlinetest::qpdf_check(path, &report)) << report;
    items = outlinetest::qpdf_outline(path);
    for (const auto& [num, text] : objects) {
      std::smatch m;
      // The key is matched without a space, as the saved text has it. The pattern takes only an
      // indirect reference of generation 0.
      if (text.find("/Type/Catalog") != std::string::npos &&
          std::regex_search(text, m, std::regex(R"(/Outlines (\d+) 0 R)"))) {
        root = std::stoi(m[1].str());
      }
    }
  }
  // Not const: operator[] inserts an empty text for a number that is not in the map.
  const std::string& object(int num) { return objects[num]; }
  std::string ref(int num) const { return std::to_string(num) + " 0 R"; }
};

// Passes only if set_toc throws std::invalid_argument with exactly this message. A normal return
// is reported as a failure, and an exception of another type leaves the helper and fails the test.
void expect_refusal(pdf::Document& doc, const Toc& list, const std::string& message) {
  try {
    toc::set_toc(doc, list);
    ADD_FAILURE() << "accepted a list that should fail with " << message;
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Digits are counted from the first significant one, not from the decimal point: 1234567 keeps
// 123457 and is filled up to 1234570, and 999999.5 carries over to 1000000. Tiny values are
// spelled out with all their zeros because PDF numbers have no exponent form. Negative zero, NaN
// and infinity all become 0.
TEST(FormatNumber, SixSignificantDigitsInPlainDecimal) {
  const std::vector<std::pair<double, std::string>> cases = {
      {72, "72"},
      {0.7, "0.7"},
      {841.89, "841.89"},
      {841.8900000000001, "841.89"},
      {805.89, "805.89"},
      {841.89 - 841.8900000000001, "-0.000000000000113687"},
      {-1.1e-13, "-0.00000000000011"},
      {0.7069781360465334, "0.706978"},
      {1.000463177396943, "1.00046"},
      {1234567, "1234570"},
      {999999.5, "1000000"},
      {0.000123456789, "0.000123457"},
      {-36, "-36"},
      {0, "0"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {INFINITY, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(toc::format_number(value), text) << value;
}

// Text stays a literal while each character fits one: brackets and backslash are escaped, é
// becomes its octal code \351, and control characters without an escape of their own become \267,
// the middle dot. One character that does not fit turns the whole string into UTF-16 hex after the
// mark feff, so the plain x before U+0080 is written as 0078. Characters above U+FFFF take a
// surrogate pair, as in d840dc0b.
TEST(GetPdfStr, LiteralOrUtf16Hex) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "()"},
      {"Abc 1", "(Abc 1)"},
      {"a(b)\\c", "(a\\(b\\)\\\\c)"},
      {"\b\t\n\f\r", "(\\b\\t\\n\\f\\r)"},
      {std::string("\x01\x0b\x1f\x7f", 4), "(\\267\\267\\267\\267)"},
      {std::string(1, '\0'), "(\\267)"},
      {"é×ÿ", "(\\351\\327\\377)"},
      {"\u00a0", "<feff00a0>"},  // would read back as another character from a literal
      {"x\u0080", "<feff00780080>"},
      {"\u00ad", "<feff00ad>"},
      {"日本", "<feff65e5672c>"},
      {"𠀋a", "<feffd840dc0b0061>"},
  };
  for (const auto& [text, token] : cases) EXPECT_EQ(toc::get_pdf_str(text), token) << text;
}

// The first argument is the page's object number, not its index. A missing destination and one of
// kind None both give an empty string, so the item gets no /A entry. Coordinates are written as
// given; turning a distance from the top into a PDF height is left to the caller.
TEST(GetDestStr, GoToActionOrNothing) {
  EXPECT_EQ(toc::getDestStr(7, std::nullopt), "");
  Destination none;
  none.kind = Kind::None;
  EXPECT_EQ(toc::getDestStr(7, none), "");
  Destination go;
  go.to = std::pair<double, double>{72, 805.89};
  EXPECT_EQ(toc::getDestStr(7, go), "/A<</S/GoTo/D[7 0 R/XYZ 72 805.89 0]>>");
  go.zoom = 0.7069781360465334;
  go.to = std::pair<double, double>{595.276, -1.1368683772161603e-13};
  EXPECT_EQ(toc::getDestStr(12, go), "/A<</S/GoTo/D[12 0 R/XYZ 595.276 -0.000000000000113687 0.706978]>>");
}

TEST(SetToc, WritesLinksCountsAndDefaultTargets) {
  // With the default target 36 below the top, these heights give 764, 664, 564 and 464.
  pdf::Document doc = pdf::build::make(pages_of_heights({800, 700, 600, 500}));
  EXPECT_EQ(toc::set_toc(doc, {entry(1, "K", 1), entry(2, "L", 2), entry(2, "M", 3), entry(1, "N", 4)}), 4);
  Written w(doc);
  ASSERT_EQ(w.items.size(), 4u);
  const int K = w.items[0].object, L = w.items[1].object, M = w.items[2].object, N = w.items[3].object;
  // Indexed by the 1-based page number, so slot 0 stays unused. Each slot holds the page reference
  // as qpdf reports it, ready to be put into the expected target.
  std::vector<std::string> page(5);
  for (const auto& item : w.items) page[static_cast<std::size_t>(item.page)] = item.dest.at(0);

  // The root counts its direct children K and N, not all four items.
  EXPECT_EQ(w.object(w.root), "<</Count 2/First " + w.ref(K) + "/Last " + w.ref(N) + "/Type/Outlines>>");
  // A negative count marks a closed item: K has two children and is collapsed by default. The
  // first and last item of each level lack /Prev and /Next respectively.
  EXPECT_EQ(w.object(K), "<</Count -2/A<</S/GoTo/D[" + page[1] + "/XYZ 72 764 0]>>/First " + w.ref(L) + "/Last " +
                             w.ref(M) + "/Next " + w.ref(N) + "/Parent " + w.ref(w.root) + "/Title(K)>>");
  EXPECT_EQ(w.object(L),
            "<</A<</S/GoTo/D[" + page[2] + "/XYZ 72 664 0]>>/Next " + w.ref(M) + "/Parent " + w.ref(K) + "/Title(L)>>");
  EXPECT_EQ(w.object(M),
            "<</A<</S/GoTo/D[" + page[3] + "/XYZ 72 564 0]>>/Parent " + w.ref(K) + "/Prev " + w.ref(L) + "/Title(M)>>");
  EXPECT_EQ(w.object(N), "<</A<</S/GoTo/D[" + page[4] + "/XYZ 72 464 0]>>/Parent " + w.ref(w.root) + "/Prev " +
                             w.ref(K) + "/Title(N)>>");

  // The last value tells whether the item is open. K is closed by its negative count, while items
  // without children are listed as open.
  const std::vector<std::tuple<int, std::string, int, bool>> seen = {
      {1, "K", 1, false}, {2, "L", 2, true}, {2, "M", 3, true}, {1, "N", 4, true}};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(std::make_tuple(w.items[i].level, w.items[i].title, w.items[i].page, w.items[i].open), seen[i]);
  }
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "K", 1), entry(2, "L", 2), entry(2, "M", 3), entry(1, "N", 4)}));
}

// Without a third argument both A and B are written closed, although they stand on different
// levels; with 0 the same counts turn positive. An item without children has no /Count at all.
TEST(SetToc, CountsDirectChildrenAndHonoursCollapse) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(3));
  const Toc three_levels = {entry(1, "A", 1),  entry(2, "B", 1),  entry(3, "c1", 2),
                            entry(3, "c2", 2), entry(3, "c3", 3), entry(2, "D", 3)};
  toc::set_toc(doc, three_levels);
  {
    Written w(doc);
    EXPECT_NE(w.object(w.items[0].object).find("/Count -2/"), std::string::npos);  // B and D, not 5
    EXPECT_NE(w.object(w.items[1].object).find("/Count -3/"), std::string::npos);
    EXPECT_EQ(w.object(w.items[2].object).find("/Count"), std::string::npos);
    // Position 2 is right behind the opening brackets, so this is the root's own count: A is the
    // one item at the top level.
    EXPECT_EQ(w.object(w.root).find("/Count 1/"), 2u);
  }
  toc::set_toc(doc, three_levels, 0);
  Written open(doc);
  EXPECT_NE(open.object(open.items[0].object).find("/Count 2/"), std::string::npos);
  EXPECT_NE(open.object(open.items[1].object).find("/Count 3/"), std::string::npos);
  for (const auto& item : open.items) EXPECT_TRUE(item.open) << item.title;
}

TEST(SetToc, FourthValueNumberAndDestinationRecord) {
  pdf::Document doc = pdf::build::make(pages_of_heights({841.89, 700, 841.89}));
  // The point is measured from the top left of the page, so {0, 0} on a page 841.89 high is
  // written as 0 841.89.
  Destination record;
  record.to = std::pair<double, double>{0, 0};
  record.zoom = 1.5;
  // Black is written out like any other colour; only an unset colour could leave /C away.
  record.color = std::array<double, 3>{0, 0, 0};
  Destination bold = record;
  bold.bold = true;
  bold.color = std::array<double, 3>{0.7, 0, 0};
  Destination both = record;
  both.bold = both.italic = true;
  // Drops the point but keeps the zoom, so the target mixes the default position with 1.5.
  both.to.reset();
  Destination gone = record;
  gone.italic = true;
  // A plain number as fourth value is the distance from the top, with 72 kept across: 0.0 on the
  // page 700 high gives 72 700.
  toc::set_toc(doc, {TocEntry{1, "K", 2, 0.0}, TocEntry{1, "R", 1, record}, TocEntry{1, "B", 3, bold},
                     TocEntry{1, "T", 3, both}, TocEntry{1, "X", -1, gone}});
  Written w(doc);
  ASSERT_EQ(w.items.size(), 5u);
  // Cuts the target out of the item's text, from /XYZ up to the closing bracket, and gives an
  // empty string if the item has none.
  const auto dest_of = [&](std::size_t i) {
    const std::string& text = w.object(w.items[i].object);
    const std::size_t at = text.find("/XYZ");
    return at == std::string::npos ? std::string() : text.substr(at, text.find(']', at) - at);
  };
  EXPECT_EQ(dest_of(0), "/XYZ 72 700 0");
  EXPECT_EQ(dest_of(1), "/XYZ 0 841.89 1.5");
  EXPECT_NE(w.object(w.items[1].object).find("/C[0 0 0]"), std::string::npos);
  EXPECT_EQ(w.object(w.items[1].object).find("/F "), std::string::npos);
  // Bold is flag 2 and italic flag 1, so both together give 3 further down. The saved text has .7
  // where format_number alone writes 0.7.
  EXPECT_NE(w.object(w.items[2].object).find("/C[.7 0 0]/F 2>>"), std::string::npos);
  EXPECT_EQ(dest_of(3), "/XYZ 72 805.89 1.5");  // no point: the default top
  EXPECT_NE(w.object(w.items[3].object).find("/F 3>>"), std::string::npos);
  // A go-to record on an entry without a page goes to the first page.
  EXPECT_EQ(dest_of(4), "/XYZ 0 841.89 1.5");
  EXPECT_EQ(w.items[4].page, 1);
}

// The height less the given top, 841.89 - 841.8900000000001, leaves a rounding remainder of about
// -1.1e-13. It must appear as a plain decimal, since an exponent would not be a PDF number. The
// half turn changes neither coordinate: 595.276 is written as given.
TEST(SetToc, TinyTopOfAHalfTurnedPageIsAPlainFraction) {
  pdf::build::Layout layout;
  layout.pages.push_back(pdf::build::Page{595.276, 841.89, 180, "p"});
  pdf::Document doc = pdf::build::make(layout);
  Destination record;
  record.to = std::pair<double, double>{595.276, 841.8900000000001};
  record.zoom = 0.7069781360465334;
  toc::set_toc(doc, {TocEntry{1, "R", 1, record}});
  Written w(doc);
  ASSERT_EQ(w.items.size(), 1u);
  EXPECT_NE(w.object(w.items[0].object).find("/XYZ 595.276 -.000000000000113687 .706978]"), std::string::npos)
      << w.object(w.items[0].object);
}

// Page 0 is accepted and means the first page, so it reads back as 1. Page -1 means no target: the
// item has no action and reads back as -1.
TEST(SetToc, PagesZeroAndMinusOne) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(2));
  toc::set_toc(doc, {entry(1, "zero", 0), entry(1, "none", -1), entry(1, "two", 2)});
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, "zero", 1), entry(1, "none", -1), entry(1, "two", 2)}));
  Written w(doc);
  EXPECT_EQ(w.items[0].page, 1);
  EXPECT_EQ(w.object(w.items[1].object).find("/A"), std::string::npos);
  EXPECT_TRUE(w.items[1].dest.empty());
}

// Rows are counted from 0, a level may exceed the one before by at most 1, and pages run from -1
// to the page count, here 10. A refused list must leave the earlier outline as it was, which is
// checked after every case.
TEST(SetToc, RefusesBadListsWithTheirRowsAndLeavesTheOutline) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(10));
  const Toc kept = {entry(1, "old", 3)};
  toc::set_toc(doc, kept);
  const std::vector<std::pair<Toc, std::string>> cases = {
      {{entry(2, "K", 1)}, "hierarchy level of item 0 must be 1"},
      {{entry(1, "K", 1), entry(3, "L", 1)}, "bad hierarchy level in row 1"},
      {{entry(1, "K", 1), entry(0, "L", 1)}, "bad hierarchy level in row 1"},
      {{entry(1, "K", 1), entry(1, "L", 99)}, "row 1: page number out of range"},
      {{entry(1, "K", -2), entry(1, "L", 1)}, "row 0: page number out of range"},
      {{entry(1, "K", 11)}, "row 0: page number out of range"},
      // The page of the row before is tested before the row's own level.
      {{entry(1, "K", 1), entry(1, "L", 12), entry(5, "M", 1)}, "row 1: page number out of range"},
      {{entry(1, "K", 1), entry(2, "L", 1), entry(4, "M", 1)}, "bad hierarchy level in row 2"},
  };
  for (const auto& [list, message] : cases) {
    SCOPED_TRACE(message);
    expect_refusal(doc, list, message);
    EXPECT_EQ(toc::get_toc(doc), kept) << message;
    // The in-memory checks agree with the writer, entry by entry.
    try {
      // The list is checked after each added entry, as a caller building it step by step would do.
      // In the case with page 12 this stops at row 1 before M is added, which is why the writer
      // has to report that page ahead of M's level.
      Toc growing;
      for (const TocEntry& e : list) {
        growing.push_back(e);
        toc::check_last_entry(growing, 10);
      }
      ADD_FAILURE() << "check_last_entry accepted " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// (An encrypted file cannot be opened without its password in this system, so the
// reader's and writer's refusal of one is unreachable from here.)
TEST(SetToc, ClosedDocument) {
  pdf::Document closed = pdf::build::make(pdf::build::pages(1));
  closed.close();
  // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      try { toc::get_toc(closed); } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "document closed");
        throw;
      },
      std::exception);
  // An empty list is accepted on an open document, so this refusal can only come from the closed
  // state.
  expect_refusal(closed, {}, "document closed or encrypted");
}

TEST(GetToc, ReadsTitlesPagesAndTargetsOfAForeignOutline) {
  pdf::build::Layout layout = pdf::build::pages(5);
  layout.outline = {{1, "", 2, ""},
                    {2, "web", -1, "https://example.com/"},
                    {2, "日本語", 5, ""},
                    {3, "deep", 4, ""},
                    {1, "bare", -1, ""}};
  pdf::Document doc = pdf::build::make(layout);
  // An empty title reads back as a single space. A web link and an item without any target both
  // give page -1.
  EXPECT_EQ(toc::get_toc(doc), (Toc{entry(1, " ", 2), entry(2, "web", -1), entry(2, "日本語", 5), entry(3, "deep", 4),
                                    entry(1, "bare", -1)}));

  pdf::Document none = pdf::build::make(pdf::build::pages(1));
  EXPECT_TRUE(toc::get_toc(none).empty());
  EXPECT_EQ(toc::set_toc(none, {}), 0);
  EXPECT_TRUE(toc::get_toc(none).empty());
}

// The titles cover both notations of get_pdf_str, and qpdf must decode them to the same text as
// get_toc does.
TEST(GetToc, TitlesReadBackAsWritten) {
  const std::vector<std::string> titles = {" ",        "a(b)\\c",          "tab\there", "契約書.pdf", "no\u00a0break",
                                           "ｶ鑑_見積", "soft\u00adhyphen", "€uro",      "𠀋字",       "café"};
  pdf::Document doc = pdf::build::make(pdf::build::pages(1));
  Toc list;
  for (const std::string& title : titles) list.push_back(entry(1, title, 1));
  toc::set_toc(doc, list);
  EXPECT_EQ(toc::get_toc(doc), list);
  Written w(doc);
  ASSERT_EQ(w.items.size(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(w.items[i].title, titles[i]);

  // Control characters other than the five escapes come back as middle dots.
  toc::set_toc(doc, {entry(1, std::string("a\x01z", 3), 1)});
  // The replacement happens on writing, so the original character cannot be recovered.
  EXPECT_EQ(toc::get_toc(doc).at(0).title, "a\u00b7z");
}

TEST(SetToc, ReplacingReusesTheOutlineObjects) {
  pdf::Document doc = pdf::build::make(pdf::build::pages(3));
  const Toc list = {entry(1, "A", 1), entry(2, "B", 2), entry(1, "C", 3)};
  toc::set_toc(doc, list);
  // Measured after the first call, which has to add the outline's objects. From then on the same
  // list must add none, and one more entry exactly one.
  const int after_first = pdf::xref_length(doc);
  for (int i = 0; i < 5; ++i) toc::set_toc(doc, list);
  EXPECT_EQ(pdf::xref_length(doc), after_first);
  Toc longer = list;
  longer.push_back(entry(1, "D", 1));
  toc::set_toc(doc, longer);
  EXPECT_EQ(pdf::xref_length(doc), after_first + 1);

  Written w(doc);
  EXPECT_EQ(outlinetest::xref_entries(w.bytes), outlinetest::live_objects(w.bytes) + 1);  // only object 0 is free

  // An empty list removes the outline altogether: the catalog no longer refers to one, so root
  // stays 0.
  toc::set_toc(doc, {});
  EXPECT_TRUE(toc::get_toc(doc).empty());
  Written empty(doc);
  EXPECT_EQ(empty.root, 0);
  EXPECT_TRUE(empty.items.empty());
}

TEST(SetToc, ReplacesAForeignOutlineThatLoopsBackOnItself) {
  pdf::build::Layout layout = pdf::build::pages(2);
  layout.outline = {{1, "a", 1, ""}, {1, "b", 2, ""}};
  pdf::Document doc = pdf::build::make(layout);
  Written before(doc);
  // Point b's /Next back at a: a loop a -> b -> a.
  std::string bytes = before.bytes;
  const int a = before.items[0].object, b = before.items[1].object;
  const std::string b_text = before.object(b);
  std::string looped = b_text;
  // Position 2 is just inside the opening brackets of the dictionary.
  looped.insert(2, "/Next " + std::to_string(a) + " 0 R");
  // The longer text shifts what follows it while the offsets stored in the file stay as they were,
  // so open_memory has to cope with that as well.
  bytes.replace(bytes.find(b_text), b_text.size(), looped);
  pdf::Document reopened = pdf::Document::open_memory(bytes);
  // Replacing must come to an end although following /Next from a never does.
  toc::set_toc(reopened, {entry(1, "new", 2)});
  EXPECT_EQ(toc::get_toc(reopened), (Toc{entry(1, "new", 2)}));
  Written w(reopened);
  EXPECT_EQ(w.items.size(), 1u);
}

}  // namespace
