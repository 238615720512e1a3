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

}  // namespace
