#include <gtest/gtest.h>

#include <chrono>

#include "pdf/append.hpp"
#include "pdf/outline_objects.hpp"
#include "pdf/testkit/builder.hpp"
#include "pdf/testkit/probe.hpp"
#include "tests/support/support.hpp"

#ifdef __has_feature
#define TOLVARO_HAS_FEATURE(x) __has_feature(x)
#else
#define TOLVARO_HAS_FEATURE(x) 0
#endif

namespace {

// Appending thousands of pages must keep their order and give a page tree that
// other readers accept, across the boundaries of the tree's inner nodes.
TEST(PageAppender, ManyPagesKeepTheirOrderAndMakeAValidTree) {
  testsupport::TempDir dir;
  pdf::Document out = pdf::Document::create();
  int expected = 0;
  for (int file = 0; file < 5; ++file) {
    pdf::Document source = pdf::build::make(pdf::build::pages(61, 200 + file, 300));
    pdf::PageAppender appender(out, source);
    for (int i = 0; i < source.page_count(); ++i) appender.append(i);
    appender.finish();
    expected += 61;
  }
  ASSERT_EQ(out.page_count(), expected);
  for (int i = 0; i < expected; i += 7) EXPECT_NEAR(out.page_rect(i).width(), 200 + i / 61, 1e-3) << i;
  out.save(dir / "many.pdf");
  std::string check;
  EXPECT_EQ(testsupport::run_command("qpdf --check '" + (dir / "many.pdf") + "' 2>&1", &check), 0) << check;
  pdf::Document again = pdf::Document::open(dir / "many.pdf");
  EXPECT_EQ(again.page_count(), expected);
  EXPECT_NEAR(again.page_rect(expected - 1).width(), 204, 1e-3);
}

// A target that already has pages of its own tree shape still takes pages at its end.
TEST(PageAppender, AppendsToADocumentOfAnyTreeShape) {
  pdf::Document out = pdf::build::make(pdf::build::pages(3, 100, 100));
  pdf::Document source = pdf::build::make(pdf::build::pages(2, 150, 100));
  pdf::PageAppender appender(out, source);
  appender.append(1);
  appender.append(0);
  appender.finish();
  ASSERT_EQ(out.page_count(), 5);
  EXPECT_NEAR(out.page_rect(2).width(), 100, 1e-3);
  EXPECT_NEAR(out.page_rect(4).width(), 150, 1e-3);
}

// Every page of a source whose one /Kids array holds 25 000 pages: looked up from
// the root one by one, the pages cost the square of their number (half a minute
// here); in one walk of the tree the whole merge takes well under a second. The
// sanitizers' allocator spends a minute on the same work, so there the times say
// nothing and only the results are checked.
TEST(PageAppender, AFlatPageTreeCostsOnePassOverItsPages) {
#if defined(__SANITIZE_ADDRESS__) || TOLVARO_HAS_FEATURE(address_sanitizer)
  constexpr bool kTimed = false;
  constexpr int kPages = 2500;
#else
  constexpr bool kTimed = true;
  constexpr int kPages = 25000;
#endif
  pdf::build::Layout layout = pdf::build::pages(kPages, 300, 400);
  layout.pages.back().width = 500;
  layout.links.push_back({kPages - 1, {10, 10, 50, 50}, pdf::build::Link::Kind::Page, 0, 0, 0, 0, ""});
  layout.links.push_back({0, {10, 10, 50, 50}, pdf::build::Link::Kind::Page, kPages - 1, 0, 0, 0, ""});
  const pdf::Document source = pdf::build::make(layout);
  pdf::Document out = pdf::Document::create();

  const auto start = std::chrono::steady_clock::now();
  const std::vector<pdf::PageShape> shapes = source.page_shapes();
  const std::vector<pdf::outline_objects::PageTarget> targets = pdf::outline_objects::page_targets(source);
  pdf::PageAppender appender(out, source);
  for (int i = 0; i < kPages; ++i) appender.append(i);
  appender.finish();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;

  if (kTimed) {
    EXPECT_LT(spent.count(), 5.0);
  }
  ASSERT_EQ(out.page_count(), kPages);
  ASSERT_EQ(shapes.size(), static_cast<std::size_t>(kPages));
  EXPECT_NEAR(shapes.back().rect.width(), 500, 1e-3);
  EXPECT_NEAR(targets.back().crop_height, 400, 1e-3);
  const std::vector<pdf::LinkInfo> first = pdf::page_links(out, 0);
  const std::vector<pdf::LinkInfo> last = pdf::page_links(out, kPages - 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(first[0].page, kPages - 1);
  EXPECT_EQ(last[0].page, 0);
}

std::string annotation_of(const pdf::Document& doc, int page, const std::string& subtype) {
  const std::vector<std::string> subtypes = pdf::annotation_subtypes(doc, page);
  for (std::size_t i = 0; i < subtypes.size(); ++i) {
    if (subtypes[i] == subtype) return pdf::annotation_text(doc, page, static_cast<int>(i));
  }
  return "(no " + subtype + ")";
}

// Of the actions a copied annotation carries, every one of a /Next chain and of an
// /AA entry, only web links, links to files, launches and go-tos arrive; a go-to
// points at the merged copy of its page.
TEST(PageAppender, CarriesOnlyTheActionsThatLinksMayCarry) {
  pdf::build::Layout layout = pdf::build::pages(3);
  const char* const js = "<< /S /JavaScript /JS (app.alert(1)) >>";
  layout.raw_annotations = {
      {0, std::string("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://a.example/) "
                      "/Next [") +
              js +
              " << /S /Launch /F (run.exe) /Next << /S /SubmitForm /F (https://x.example/) "
              ">> >> << /S /URI /URI (https://b.example/) >> ] >> /AA << /E " +
              js + " >> >>"},
      {0, std::string("<< /Type /Annot /Subtype /Link /Rect [0 20 10 30] /A << /S /GoToR /F (other.pdf) /D [0 /Fit] "
                      "/Next ") +
              js + " >> >>"},
      {0, "<< /Type /Annot /Subtype /Link /Rect [0 40 10 50] /A << /S /Launch /F (tool.exe) >> >>"},
      {0, std::string("<< /Type /Annot /Subtype /Widget /FT /Btn /T (b) /Rect [0 60 10 70] /A << /S /ResetForm >> "
                      "/AA << /K ") +
              js +
              " /U << /S /GoTo /D [{page 2} /XYZ 5 6 0] >> /D << /S /ImportData "
              "/F (d.fdf) >> >> >>"},
      {0, std::string("<< /Type /Annot /Subtype /Screen /Rect [0 80 10 90] /A << /S /Rendition /OP 0 >> "
                      "/AA << /PO ") +
              js + " >> >>"},
      {0, std::string("<< /Type /Annot /Subtype /Text /Rect [0 100 10 110] /Contents (note) /A ") + js + " >>"},
  };
  const pdf::Document source = pdf::build::make(layout);
  pdf::Document out = pdf::Document::create();
  pdf::PageAppender appender(out, source);
  for (int i = 0; i < 3; ++i) appender.append(i);
  appender.finish();

  std::string all;
  for (const char* subtype : {"Link", "Widget", "Screen", "Text"}) all += annotation_of(out, 0, subtype);
  for (const char* kind : {"JavaScript", "SubmitForm", "ResetForm", "ImportData", "Rendition"}) {
    EXPECT_EQ(all.find(kind), std::string::npos) << kind << " in " << all;
  }
  const std::vector<pdf::LinkInfo> links = pdf::page_links(out, 0);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].target, "https://a.example/");
  EXPECT_EQ(links[1].kind, "file");
  EXPECT_EQ(links[2].kind, "launch");
  const std::string uri_link = pdf::annotation_text(out, 0, 0);
  EXPECT_NE(uri_link.find("/Next[<</S/Launch/F(run.exe)>><</S/URI/URI(https://b.example/)>>]"), std::string::npos)
      << uri_link;
  EXPECT_EQ(uri_link.find("/AA"), std::string::npos) << uri_link;
  EXPECT_EQ(pdf::annotation_text(out, 0, 1).find("/Next"), std::string::npos);

  const std::string page_2 = std::to_string(pdf::outline_objects::page_targets(out)[2].object) + " 0 R";
  const std::string widget = annotation_of(out, 0, "Widget");
  EXPECT_NE(widget.find("/AA<</U<</S/GoTo/D[" + page_2 + "/XYZ 5 6 0]>>>>"), std::string::npos) << widget;
  EXPECT_EQ(widget.find("/A<<"), std::string::npos) << widget;
  for (const char* subtype : {"Screen", "Text"}) {
    const std::string text = annotation_of(out, 0, subtype);
    EXPECT_EQ(text.find("/A<<"), std::string::npos) << text;
    EXPECT_EQ(text.find("/AA"), std::string::npos) << text;
  }
}

// An annotation whose /P, action or other entries point at another page of its
// source or at its catalog brings none of them along: the output holds its own
// pages, page-tree nodes and catalog only, and the go-to is re-targeted or dropped.
TEST(PageAppender, BringsNoPageTreeOrCatalogOfTheSourceAlong) {
  pdf::build::Layout layout = pdf::build::pages(2);
  layout.raw_annotations = {
      {0,
       "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (n) /P {page 1} /Owner {catalog} "
       "/A << /S /GoTo /D [{page 1} /Fit] /Next << /S /GoTo /D [{page 0} /Fit] /Back {catalog} >> >> >>"},
      {0,
       "<< /Type /Annot /Subtype /Link /Rect [0 20 10 30] /A << /S /URI /URI (https://a.example/) "
       "/Where {page 1} >> >>"},
  };
  const pdf::Document source = pdf::build::make(layout);
  for (const int appended : {1, 2}) {
    SCOPED_TRACE(appended);
    pdf::Document out = pdf::Document::create();
    pdf::PageAppender appender(out, source);
    for (int i = 0; i < appended; ++i) appender.append(i);
    appender.finish();
    const pdf::Document saved = pdf::Document::open_memory(out.save_to_memory());

    EXPECT_EQ(pdf::objects_of_type(saved, "Page"), appended);
    EXPECT_EQ(pdf::objects_of_type(saved, "Pages"), 2);  // the root and one node of 64 pages
    EXPECT_EQ(pdf::objects_of_type(saved, "Catalog"), 1);
    const std::vector<pdf::outline_objects::PageTarget> pages = pdf::outline_objects::page_targets(saved);
    const std::string note = annotation_of(saved, 0, "Text");
    EXPECT_NE(note.find("/P " + std::to_string(pages[0].object) + " 0 R"), std::string::npos) << note;
    EXPECT_EQ(note.find("/Owner"), std::string::npos) << note;
    const std::string to_page_0 = "<</S/GoTo/D[" + std::to_string(pages[0].object) + " 0 R/Fit]>>";
    if (appended == 2) {
      EXPECT_NE(note.find("/A<</S/GoTo/D[" + std::to_string(pages[1].object) + " 0 R/Fit]/Next" + to_page_0 + ">>"),
                std::string::npos)
          << note;
    } else {
      EXPECT_NE(note.find("/A" + to_page_0), std::string::npos) << note;
    }
    EXPECT_EQ(note.find("/Back"), std::string::npos) << note;
    EXPECT_EQ(pdf::page_links(saved, 0).at(0).target, "https://a.example/");
  }
}

}  // namespace
